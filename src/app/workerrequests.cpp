#include "app/workerrequests.h"

#include "app/mainframe.h"
#include "app/partsmenu.h"
#include "core/partstore.h"
#include "editors/editmodel.h"
#include "editors/editpartdlg.h"
#include "editors/treedlg.h"

#include "platform/background.h"
#include "platform/guarded.h"
#include "platform/guithread.h"
#include "platform/messageboxes.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include <exception>

wxDEFINE_EVENT(edit_model_event, wxThreadEvent);
wxDEFINE_EVENT(edit_part_event, wxThreadEvent);
wxDEFINE_EVENT(choose_category_event, wxThreadEvent);
wxDEFINE_EVENT(question_event, wxThreadEvent);

namespace {

// The window that answers (GUI thread reads it as each request runs).
guarded<wxEvtHandler*> request_window;

wxEvtHandler* current_request_window()
{
    return request_window.copy();
}

template <class T>
int send(const wxEventTypeTag<wxThreadEvent>& type, T& value)
{
    wxEvtHandler* window = current_request_window();
    if (!window)
        return wxID_CANCEL;
    int result = wxID_CANCEL;
    // The call belongs to the window: its withdrawal declines it.
    const bool ran = platform::call_on_gui_thread_in(window, [&] {
        if (current_request_window() != window)
            return;
        wxThreadEvent event(type, wxID_ANY);
        event.SetPayload(threadeventdata<T>{&value, &result});
        try {
            window->ProcessEvent(event);
        } catch (...) {
            // The worker is answered (declined); the failure goes on to the
            // main loop's report, not to the worker.
            result = wxID_CANCEL;
            platform::post_to_gui_thread([failure = std::current_exception()] { std::rethrow_exception(failure); });
        }
    });
    return ran ? result : int(wxID_CANCEL);
}

worker_request_dialogs& dialogs()
{
    static worker_request_dialogs current;
    return current;
}

int default_edit_model(mainframe& frame, model& target)
{
    editmodel dialog(&target, &frame);
    return dialog.ShowModal();
}

int default_edit_part(mainframe& frame, edited_template& target)
{
    editpartdlg dialog(&frame, &target.value, &frame.current_session().vehicle, false);
    dialog.set_ok_check([editing = target.value.record](const part& p) { return title_and_group_problem(p, editing); });
    const int code = dialog.ShowModal();
    if (code == wxID_OK)
        target.picture = dialog.take_accepted_picture();
    return code;
}

int default_choose_category(unsigned& category)
{
    treedlg dialog;
    const int code = dialog.ShowModal();
    category = static_cast<unsigned>(dialog.category);
    return code;
}

// Runs a request's dialog and writes its answer for the worker.
template <class T, class Dialog>
void run_request(const threadeventdata<T>& request, Dialog&& dialog)
{
    *request.result = dialog(*request.data);
}

}

int send_worker_request(const wxEventTypeTag<wxThreadEvent>& type, model& value)
{
    return send(type, value);
}

int send_worker_request(const wxEventTypeTag<wxThreadEvent>& type, edited_template& value)
{
    // The part editor's OK check reads the templates at hand: the worker
    // has them loaded here, rather than the GUI thread wait for them there.
    if (type == edit_part_event)
        get_parts(false);
    return send(type, value);
}

int send_worker_request(const wxEventTypeTag<wxThreadEvent>& type, unsigned& category)
{
    return send(type, category);
}

int send_worker_request(const wxEventTypeTag<wxThreadEvent>& type, worker_question& question)
{
    return send(type, question);
}

namespace {

int message_box_question(worker_question& q)
{
    wxMessageDialog dialog(platform::seller_window(), q.text, q.caption,
                           wxYES_NO | wxCANCEL);
    dialog.SetYesNoCancelLabels(q.yes, q.no, q.cancel);
    const int code = dialog.ShowModal();
    return code == wxID_YES || code == wxID_NO ? code : int(wxID_CANCEL);
}

}

int ask_worker_question(worker_question& question)
{
    const auto& run = get_worker_request_dialogs().ask;
    return run ? run(question) : message_box_question(question);
}

namespace {

// GUI thread: the question of a worker, whatever window answers.
void on_thread_question(wxThreadEvent& event)
{
    const auto request = event.GetPayload<threadeventdata<worker_question>>();
    run_request(request, [&](worker_question& q) { return ask_worker_question(q); });
}

}

void set_request_window(wxEvtHandler* window)
{
    auto now = request_window.locked();
    if (*now != window) {
        platform::decline_gui_calls(*now);
        if (*now)
            (*now)->Unbind(question_event, on_thread_question);
        if (window)
            window->Bind(question_event, on_thread_question);
    }
    *now = window;
}

void clear_request_window(wxEvtHandler* window)
{
    auto now = request_window.locked();
    if (*now != window)
        return;
    platform::decline_gui_calls(window);
    window->Unbind(question_event, on_thread_question);
    *now = nullptr;
}

worker_request_dialogs set_worker_request_dialogs(worker_request_dialogs replacement)
{
    worker_request_dialogs old = dialogs();
    dialogs() = std::move(replacement);
    return old;
}

const worker_request_dialogs& get_worker_request_dialogs()
{
    return dialogs();
}

void mainframe::on_thread_edit_model(wxThreadEvent& event)
{
    const auto request = event.GetPayload<threadeventdata<model>>();
    const auto& run = get_worker_request_dialogs().edit_model;
    run_request(request, [&](model& m) { return run ? run(*this, m) : default_edit_model(*this, m); });
    // Whatever the answer, the window goes on with the worker's model: the
    // parts page of a copy of the session current then. A listing page in
    // view asks its question first, once the worker has its answer (the
    // upload saves the edited model whatever the seller answers here).
    const auto go_on_with = [this](const model& edited) {
        listing_session next = session;
        next.set_current_model(edited);
        show_parts(std::move(next));
    };
    if (!listing_in_view()) {
        go_on_with(*request.data);
        return;
    }
    CallAfter([this, go_on_with, edited = *request.data] {
        if (may_replace_page_unpressed())
            go_on_with(edited);
    });
}

void mainframe::on_thread_edit_part(wxThreadEvent& event)
{
    const auto request = event.GetPayload<threadeventdata<edited_template>>();
    const auto& run = get_worker_request_dialogs().edit_part;
    run_request(request, [&](edited_template& t) { return run ? run(*this, t.value) : default_edit_part(*this, t); });
}

void mainframe::on_thread_choose_category(wxThreadEvent& event)
{
    const auto request = event.GetPayload<threadeventdata<unsigned>>();
    const auto& run = get_worker_request_dialogs().choose_category;
    run_request(request, [&](unsigned& c) { return run ? run(c) : default_choose_category(c); });
}
