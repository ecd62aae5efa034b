#include "app/sellerwork.h"

#include "platform/guarded.h"
#include "platform/guithread.h"
#include "platform/notices.h"
#include "platform/outages.h"

#include <wx/frame.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// The work under way by its number, the work of it a close waits for, and
// the sentences kept for the end.
struct open_work {
    struct waited_entry {
        wxString cut_off;   // the sentence when the end cuts it off
        std::function<bool()> stop;
    };
    std::uint64_t last = 0;
    // The sentence each would leave for the program's last word (empty:
    // nothing, its work settled elsewhere).
    std::map<std::uint64_t, wxString> under_way;
    std::map<std::uint64_t, waited_entry> waited;
    std::vector<wxString> kept;
};

guarded<open_work>& registry()
{
    static auto* const all = new guarded<open_work>;   // outlives the statics' end
    return *all;
}

// Takes the work's entries: its sentence for the program's last word when
// it was still there (not written down).
std::optional<wxString> take_entry(std::uint64_t id)
{
    auto r = registry().locked();
    r->waited.erase(id);
    const auto found = r->under_way.find(id);
    if (found == r->under_way.end())
        return std::nullopt;
    wxString sentence = std::move(found->second);
    r->under_way.erase(found);
    return sentence;
}

}

seller_work::seller_work(page_switcher& pages, platform::window_link window, page_mark page, wxString not_done)
    : pages_(pages), window_(std::move(window)), page_(std::move(page)), not_done_(std::move(not_done))
{
    auto r = registry().locked();
    id_ = ++r->last;
    r->under_way[id_] = not_done_ + ": Partwright ended first.";
}

std::shared_ptr<seller_work> seller_work::begin(const page_context& ctx, page_kind kind, wxString not_done)
{
    return std::shared_ptr<seller_work>(
        new seller_work(ctx.pages, platform::window_link(&ctx.frame), page_mark::of(kind, ctx.session),
                        std::move(not_done)));
}

std::shared_ptr<seller_work> seller_work::begin_in_view(const page_context& ctx, wxString not_done)
{
    return std::shared_ptr<seller_work>(new seller_work(ctx.pages, platform::window_link(&ctx.frame),
                                                        page_mark::in_view(ctx.pages), std::move(not_done)));
}

std::shared_ptr<seller_work> seller_work::begin_waited(const page_context& ctx, page_kind kind, wxString not_done,
                                                       waited wait)
{
    std::shared_ptr<seller_work> work = begin(ctx, kind, std::move(not_done));
    work->waited_ = true;
    registry().locked()->waited[work->id_] = {work->not_done_ + ": Partwright ended while " + wait.ended_while + ".",
                                              std::move(wait.stop)};
    return work;
}

seller_work::~seller_work()
{
    // Work a close waits for went with its holder: stopped, as its page said,
    // unless the program's end dropped it.
    if (waited_ && !platform::application_ending()) {
        take_entry(id_);
        return;
    }
    // Its outcome never came back: the window went first, so the program's
    // end is on its way, and its last word says so.
    if (ended_ || !platform::application_ending())
        return;
    if (const std::optional<wxString> sentence = take_entry(id_); sentence && !sentence->empty())
        platform::show_message(sentence->utf8_string(), "Partwright");
}

void seller_work::end()
{
    ended_ = true;
    take_entry(id_);
}

void seller_work::settled(wxString left)
{
    settled_ = true;
    // Kept while under way (empty: nothing to tell); an ended work, or one
    // the program's end wrote down already, has nothing left to tell.
    auto r = registry().locked();
    if (const auto open = r->under_way.find(id_); open != r->under_way.end())
        open->second = std::move(left);
}

bool seller_work::standing(bool last, bool tell)
{
    // The outcome came after the main window went, its pages with it: no
    // page stands for the work, and work still under way is left for the
    // program's last word.
    if (!window_.alive())
        return false;
    if (page_.shown_by(pages_)) {
        if (last)
            end();
        return true;
    }
    end();
    // Work asked while no page was in view is the program's own next step
    // (the parts page after a listing went to its upload): the page that
    // came meanwhile is the one the seller asked for, and says so itself.
    if (tell && !settled_ && page_.kind != page_kind::none)
        pages_.show_waiting(not_done_ + ": another page came first.");
    return false;
}

std::function<void(const std::string&)> seller_work::ends_on_failure(std::shared_ptr<seller_work> work)
{
    return [work = std::move(work)](const std::string& error) {
        work->end();
        if (!platform::failure_already_told())
            throw std::runtime_error(error);
    };
}

bool waited_work_under_way()
{
    return !registry().locked()->waited.empty();
}

void cut_off_waited_work()
{
    std::map<std::uint64_t, open_work::waited_entry> cut;
    {
        auto r = registry().locked();
        cut = std::exchange(r->waited, {});
    }
    // The stops run outside the lock: they reach the pages. Work that goes
    // on keeps its sentence only while it is under way: an outcome that
    // still comes (a listing handed to its upload) takes it back.
    for (const auto& [id, entry] : cut) {
        const bool stopped = !entry.stop || entry.stop();
        auto r = registry().locked();
        const auto open = r->under_way.find(id);
        if (open == r->under_way.end())
            continue;
        if (stopped) {
            r->under_way.erase(open);
            r->kept.push_back(entry.cut_off);
        } else {
            open->second = entry.cut_off;
        }
    }
}

void write_down_at_end(const wxString& not_done)
{
    registry().locked()->kept.push_back(not_done);
}

void write_down_open_work()
{
    std::vector<wxString> texts;
    {
        auto r = registry().locked();
        texts = std::exchange(r->kept, {});
        for (const auto& [id, text] : r->under_way)
            texts.push_back(text);
        r->under_way.clear();
    }
    for (const wxString& text : texts)
        if (!text.empty())
            platform::show_message(text.utf8_string(), "Partwright");
}
