#pragma once
// Work the seller started on a page, owned by the application rather than by
// the page's window: what it is, in the seller's words; the page it is for
// (its kind and session: the same page however often it was rebuilt in place
// meanwhile, as a tag edited or a template duplicated rebuild it); and its
// end, one of three:
// - done: its outcome reached the page that stands for it now;
// - told: another page was in view when the outcome came (the seller went
//   on, a move replaced the page): the status line says in one line what
//   was not done;
// - written down: the program ended first (a close, a signal): the
//   program's last word says what was not done (write_down_open_work).
//
// Some work the window's close and the program's end wait for before
// anything else, as for the listing Next prepares (begin_waited): it is
// under way for as long as its record lives unended, held by the work
// itself (the preparation's completion), so that a record let go unended
// went with its work (stopped, and said so by its page). An end that can
// wait no longer cuts it off (cut_off_waited_work).
//
//   auto work = seller_work::begin(ctx, page_kind::conditions,
//                                  "The listing page of \"Caliper\" was not opened");
//   run_off_gui_thread<T>(&ctx.frame, ..., [work](T& r) {
//       if (auto* page = work->page_now<conditionspage>())
//           page->finish(r);
//   });
//
// GUI thread, except where said.
#include "app/pagecontext.h"
#include "app/pagemark.h"
#include "platform/offthread.h"

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class seller_work {
public:
    // The work begins on the page of `kind` that ctx's session is in view
    // with; `not_done` is its sentence when its outcome cannot be applied
    // ("The listing page of \"Caliper\" was not opened").
    static std::shared_ptr<seller_work> begin(const page_context& ctx, page_kind kind, wxString not_done);
    // Work a close waits for: `ended_while` completes the sentence kept when
    // the end cuts it off ("\"Caliper\" was not listed: Partwright ended
    // while its listing was being prepared."), and `stop` stops it then,
    // where it still may: true when it did; false when the work goes on to
    // its outcome (its sentence then is told only if that never came).
    struct waited {
        wxString ended_while;
        std::function<bool()> stop;
    };
    // Work a step of the vehicle roads starts (a tile pressed, Back): for the
    // page in view as it is pressed, whatever session the step goes on with.
    static std::shared_ptr<seller_work> begin_in_view(const page_context& ctx, wxString not_done);
    static std::shared_ptr<seller_work> begin_waited(const page_context& ctx, page_kind kind, wxString not_done,
                                                    waited wait);
    // Any thread. Work whose outcome never came back (the window went
    // first) stays under way for the program's last word.
    ~seller_work();
    seller_work(const seller_work&) = delete;
    seller_work& operator=(const seller_work&) = delete;

    // The page in view when it stands for the work: of the work's kind, for
    // the same session. Else null: the status line tells what was not done,
    // and the work has ended; once the main window went (the program is
    // ending), the program's last word tells it. The last step of the work ends it either way;
    // a step that hands on to another (`last` false) keeps it under way.
    // Page is the class the kind is built as (conditionspage for
    // conditions, partspage for parts).
    template <class Page>
    Page* page_now(bool last = true)
    {
        return standing(last, true) ? static_cast<Page*>(pages_.page_in_view()) : nullptr;
    }
    // The same for work whose outcome replaces the page that stands for it
    // (also none, when no page was in view): whether it still stands.
    bool stands_now() { return standing(true, true); }
    // The same, for work whose outcome was made whatever page is in view
    // (a change of the catalogue): it ends, and another page in view leaves
    // nothing to tell.
    template <class Page>
    Page* page_if_standing()
    {
        return stands_untold() ? static_cast<Page*>(pages_.page_in_view()) : nullptr;
    }
    // The same as whether the page that stands for the work is in view
    // (also none, when no page was in view).
    bool stands_untold()
    {
        end();
        return standing(true, false);
    }
    // The work ended without an outcome for its page (its failure was told
    // its own way, or what is left of it goes on whatever page is in view).
    void end();
    // Any thread. What the sentence says was not done is no longer the
    // work's to tell: made off the GUI thread before the outcome came back,
    // or told by the change at a peer that stands for it while that is
    // under way (core/peerchanges.h). Should the outcome then never reach a
    // page, what is left to tell is `left` (empty: nothing); another page in
    // view tells nothing either. Once the program's end wrote the work down,
    // what it said stays.
    void settled(wxString left = {});
    bool ended() const { return ended_; }
    // The failure of a step off the GUI thread (run_off_gui_thread's
    // failed): the work ends, and the failure is told as every failure is
    // (rethrown to the main loop's report, unless it was told already).
    static std::function<void(const std::string&)> ends_on_failure(std::shared_ptr<seller_work> work);

private:
    seller_work(page_switcher& pages, platform::window_link window, page_mark page, wxString not_done);
    bool standing(bool last, bool tell);
    // The pages belong to the main window: read only while it lives.
    page_switcher& pages_;
    platform::window_link window_;
    page_mark page_;
    wxString not_done_;
    std::uint64_t id_ = 0;
    std::atomic<bool> ended_{false};
    bool waited_ = false;
    std::atomic<bool> settled_{false};
};

// Whether work a close waits for (seller_work::begin_waited) is under way.
bool waited_work_under_way();
// The end can wait no longer: each piece of work a close waits for is
// stopped where it still may, and its sentence is kept for the program's
// last word; work that could not be stopped keeps it only while it is under
// way (its outcome may still come before the end).
void cut_off_waited_work();

// Keeps a sentence of the seller's work that the program's end cut off
// ("\"Caliper\" was not listed: ..."), for the program's last word.
void write_down_at_end(const wxString& not_done);

// The program's end (after the application began to end): every piece of
// the seller's work still under way, and every sentence kept, is told as
// the program's last word (platform::show_message keeps it then). Any
// thread.
void write_down_open_work();
