#include "platform/offthread.h"

#include "platform/guarded.h"
#include "platform/guithread.h"
#include "platform/handlerexceptions.h"
#include "platform/httprequest.h"
#include "platform/notices.h"
#include "platform/outages.h"

#include <wx/cursor.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <algorithm>
#include <condition_variable>
#include <optional>
#include <thread>
#include <vector>

namespace platform::off_thread_detail {

struct owner_watch {
    wxWeakRef<wxWindow> owner;
    bool has_owner = false;
    bool busy_cursor = false;
    bool asked = true;
    std::unique_ptr<window_busy_cursor> busy_window;

    bool alive() const { return !has_owner || owner; }
};

namespace {

// The weak reference registers with its window, so it goes on the GUI
// thread, wherever its last holder lets it go.
std::shared_ptr<owner_watch> make_owner_watch()
{
    return std::shared_ptr<owner_watch>(new owner_watch, [](owner_watch* w) {
        if (wxThread::IsMain() || !post_to_gui_thread([w] { delete w; }))
            delete w;
    });
}

}

std::shared_ptr<owner_watch> watch_owner(wxWindow* owner, const off_thread_options& options)
{
    auto watch = make_owner_watch();
    watch->owner = owner;
    watch->has_owner = owner != nullptr;
    watch->busy_cursor = options.busy_cursor;
    watch->asked = options.asked;
    if (options.busy_cursor)
        wxBeginBusyCursor();
    if (options.busy_window)
        watch->busy_window = std::make_unique<window_busy_cursor>(options.busy_window);
    return watch;
}

void start_thread(std::function<void()> body)
{
    background_work_started();
    // The work counts until its thread has let go of all it held (the
    // program's end waits for the count before the statics go).
    std::thread([body = std::move(body)]() mutable {
        body();
        body = nullptr;
        background_work_ended();
    }).detach();
}

namespace {

std::string off_thread_error_text(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (...) {
        return current_exception_text();
    }
}

// The tests' hold on outcomes (hold_outcomes_for_tests).
struct outcome_hold {
    struct state {
        bool armed = false;
        int skip = 0;
        int waiting = 0;
    };
    guarded<state> now;
    std::condition_variable changed;
};

outcome_hold& outcomes_hold()
{
    static outcome_hold hold;
    return hold;
}

void wait_while_outcomes_held()
{
    outcome_hold& hold = outcomes_hold();
    auto now = hold.now.locked();
    if (!now->armed)
        return;
    if (now->skip > 0) {
        --now->skip;
        return;
    }
    ++now->waiting;
    now.wait(hold.changed, [](const outcome_hold::state& s) { return !s.armed; });
    --now->waiting;
}

// Ends the busy cursor however the outcome is handled.
struct off_thread_busy_end {
    bool on;
    ~off_thread_busy_end()
    {
        if (on)
            wxEndBusyCursor();
    }
};

}

namespace {

// While a failure handler runs for a failure already told as its server's
// outage, its message boxes are answered unseen: the outage's notice was
// the failure's one message. A question is answered as closing it would.
// Beside an outage its work held, a handler's box for another failure is
// answered so too, and its text joins the press's word.
class told_failure_boxes : public wxModalDialogHook {
public:
    static void install()
    {
        static told_failure_boxes* hook = [] {
            auto* h = new told_failure_boxes;
            h->Register();
            return h;
        }();
        (void)hook;
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (!box || !failure_already_told())
            return wxID_NONE;
        outage_detail::fold_into_press_word(box->GetMessage().utf8_string());
        const long style = box->GetMessageDialogStyle();
        if (style & wxCANCEL)
            return wxID_CANCEL;
        if (style & wxYES_NO)
            return wxID_NO;
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

}

namespace {

// The outcome of work that ended once the application had begun to end,
// when no main loop runs what is queued for it any more: its failure and
// what it held of an outage are kept for the program's last word (notices.h);
// a transfer the end stopped tells no one, and a result goes with the work.
// Work the seller did not ask for (`asked` false) adds no line to an outage
// told before.
void tell_after_the_end(const std::exception_ptr& error, const std::string& held, bool asked)
{
    const unreachable_error* outage = nullptr;
    bool stopped = false;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const unreachable_error& e) {
        outage = &e;
    } catch (const transfer_stopped&) {
        stopped = true;
    } catch (...) {
    }
    notice n;
    if (outage) {
        n = press_word(*outage, held, {});
    } else {
        n.text = held;
        if (error && !stopped) {
            const std::string text = off_thread_error_text(error);
            if (n.text.find(text) == std::string::npos)
                n.text += (n.text.empty() ? "" : "\n\n") + text;
            if (held.empty())
                n.caption = "Exception";
        }
    }
    n.error_icon = true;
    const bool line = n.kind == notice_kind::notification;
    if (!n.text.empty() && (asked || !line))
        show_notice(std::move(n));
}

}

void hand_back(std::shared_ptr<owner_watch> watch, std::exception_ptr error, std::string held,
               std::function<void()> ok, std::function<void(const std::string&)> failed)
{
    wait_while_outcomes_held();
    const bool asked = watch->asked;
    if (application_ending()) {
        // The handlers end here, with the work: what they hold may end a
        // wait of the end's (a change at a peer under way, an answer kept
        // for the last word), which blocks the GUI thread until it ends.
        // The windows they may refer to are gone by now.
        tell_after_the_end(error, held, asked);
        return;
    }
    const bool posted = post_to_gui_thread([watch = std::move(watch), error, held, ok = std::move(ok),
                                            failed = std::move(failed)] {
        // The window's own busy cursor goes first: done() and failed() may
        // ask or tell over that window.
        watch->busy_window.reset();
        off_thread_busy_end busy{watch->busy_cursor};
        // An outage's failure is told by the press's one word.
        const unreachable_error* outage = nullptr;
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const unreachable_error& e) {
            outage = &e;
        } catch (...) {
        }
        if (!outage && held.empty()) {
            // No word of this press waits: what the handlers tell is their own.
            const outage_detail::word_scope no_word(nullptr);
            if (!watch->alive()) {
                if (error) {
                    notice n;
                    n.text = off_thread_error_text(error);
                    n.caption = "Exception";
                    n.error_icon = true;
                    show_notice(std::move(n));
                }
                return;
            }
            if (!error) {
                if (ok)
                    ok();
            } else if (failed) {
                failed(off_thread_error_text(error));
            } else {
                std::rethrow_exception(error);
            }
            return;
        }
        // The press's one word: the outage's notice held by the work (or its
        // line, when it was told before), and what the handler adds to it.
        notice word;
        if (outage) {
            word = press_word(*outage, held, {});
        } else {
            word.text = held;
            word.error_icon = true;
        }
        const std::string error_text = error ? off_thread_error_text(error) : std::string();
        {
            const outage_detail::word_scope words(&word);
            try {
                if (!error) {
                    // The work went on without what the outage left undone:
                    // what its completion tells of other failures (a notice;
                    // its questions are asked) joins the word.
                    const outage_detail::fold_scope fold;
                    if (watch->alive() && ok)
                        ok();
                } else {
                    told_failure_boxes::install();
                    const outage_detail::told_scope scope(true);
                    // Another failure beside the outage its work held: one box says both.
                    std::optional<outage_detail::fold_scope> fold;
                    if (!outage)
                        fold.emplace();
                    if (watch->alive() && failed)
                        failed(error_text);
                    if (!outage && word.text == held)
                        outage_detail::fold_into_press_word(error_text);
                }
            } catch (...) {
                // What a handler throws is not lost beside the word, nor
                // told in a box of its own.
                const std::string thrown = current_exception_text();
                if (thrown != error_text || !outage) {
                    if (word.text.find(thrown) == std::string::npos)
                        word.text += (word.text.empty() ? "" : "\n\n") + thrown;
                    word.kind = notice_kind::message;
                    word.error_icon = true;
                }
            }
        }
        // Work the seller did not ask for adds no line to an outage told before.
        const bool line = word.kind == notice_kind::notification;
        if (!word.text.empty() && (watch->asked || !line))
            show_notice(std::move(word));
    });
    if (!posted)
        tell_after_the_end(error, held, asked);
}

}

namespace platform {

void hold_outcomes_for_tests(int skip)
{
    auto now = off_thread_detail::outcomes_hold().now.locked();
    now->armed = true;
    now->skip = skip;
}

void release_outcomes_for_tests()
{
    auto& hold = off_thread_detail::outcomes_hold();
    {
        auto now = hold.now.locked();
        now->armed = false;
        now->skip = 0;
    }
    hold.changed.notify_all();
}

int outcomes_held_for_tests()
{
    return off_thread_detail::outcomes_hold().now.locked()->waiting;
}

namespace {

// The windows that show the busy cursor and how many hold it on each. GUI
// thread; never destroyed, so that no reference outlives the toolkit.
struct busy_window_holders {
    wxWeakRef<wxWindow> window;
    int holders = 0;
};

std::vector<busy_window_holders>& busy_windows()
{
    static auto* windows = new std::vector<busy_window_holders>;
    std::erase_if(*windows, [](const busy_window_holders& w) { return !w.window; });
    return *windows;
}

}

window_busy_cursor::window_busy_cursor(wxWindow* window) : window_(off_thread_detail::watch_owner(window, {}))
{
    if (!window)
        return;
    auto& windows = busy_windows();
    auto it = std::find_if(windows.begin(), windows.end(), [&](const busy_window_holders& w) { return w.window == window; });
    if (it == windows.end()) {
        windows.push_back({window, 0});
        it = windows.end() - 1;
        window->SetCursor(wxCursor(wxCURSOR_WAIT));
    }
    ++it->holders;
}

window_busy_cursor::~window_busy_cursor()
{
    wxWindow* window = window_->owner;
    if (!window)
        return;
    auto& windows = busy_windows();
    auto it = std::find_if(windows.begin(), windows.end(), [&](const busy_window_holders& w) { return w.window == window; });
    if (it == windows.end() || --it->holders > 0)
        return;
    windows.erase(it);
    if (!window->IsBeingDeleted())
        window->SetCursor(wxNullCursor);
}

window_link::window_link(wxWindow* owner) : watch_(off_thread_detail::watch_owner(owner, {})) {}

bool window_link::post(std::function<void()> fn) const
{
    if (!watch_)
        return false;
    return post_to_gui_thread([watch = watch_, fn = std::move(fn)] {
        if (watch->alive())
            fn();
    });
}

bool window_link::alive() const
{
    return watch_ && watch_->alive();
}

void run_in_background(std::function<void()> work)
{
    off_thread_detail::start_thread(std::move(work));
}

}
