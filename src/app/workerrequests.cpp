#include "app/workerrequests.h"

#include "app/mainframe.h"
#include "editors/editmodel.h"
#include "editors/editpartdlg.h"
#include "editors/treedlg.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <vector>

wxDEFINE_EVENT(edit_model_event, wxThreadEvent);
wxDEFINE_EVENT(edit_part_event, wxThreadEvent);
wxDEFINE_EVENT(choose_category_event, wxThreadEvent);
wxDEFINE_EVENT(question_event, wxThreadEvent);

void done_event::set()
{
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    changed_.notify_one();
}

void done_event::wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return signalled_; });
    signalled_ = false;
}

namespace {

struct waiting_request {
    done_event* done;
    int* result;
};

// The window that answers, and the requests queued to it that no handler has
// taken over yet.
std::mutex port_mutex;
wxEvtHandler* request_window = nullptr;
std::vector<waiting_request> waiting;

// Under port_mutex.
void decline_waiting()
{
    for (const waiting_request& w : waiting) {
        *w.result = wxID_CANCEL;
        w.done->set();
    }
    waiting.clear();
}

template <class T>
int send(const wxEventTypeTag<wxThreadEvent>& type, T& value)
{
    done_event done;
    int result = wxID_CANCEL;
    {
        std::lock_guard lock(port_mutex);
        if (!request_window)
            return wxID_CANCEL;
        auto* event = new wxThreadEvent(type, wxID_ANY);
        event->SetPayload(threadeventdata<T>{&value, &done, &result});
        waiting.push_back({&done, &result});
        wxQueueEvent(request_window, event);
    }
    done.wait();
    return result;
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

int default_edit_part(mainframe& frame, part& target)
{
    editpartdlg dialog(&frame, &target, &frame.current_session().vehicle, false);
    const int code = dialog.ShowModal();
    if (code == wxID_OK)
        dialog.place_picture();
    return code;
}

int default_choose_category(unsigned& category)
{
    treedlg dialog;
    const int code = dialog.ShowModal();
    category = static_cast<unsigned>(dialog.category);
    return code;
}

// Runs a request's dialog; a dialog that throws still answers the worker
// (declined) before the exception goes on to the main loop's notice.
template <class T, class Dialog>
bool run_request(const threadeventdata<T>& request, Dialog&& dialog)
{
    if (!take_worker_request(request.done))
        return false;
    int code;
    try {
        code = dialog(*request.data);
    } catch (...) {
        answer_worker_request(request.done, request.result, wxID_CANCEL);
        throw;
    }
    *request.result = code;
    return true;
}

}

int send_worker_request(const wxEventTypeTag<wxThreadEvent>& type, model& value)
{
    return send(type, value);
}

int send_worker_request(const wxEventTypeTag<wxThreadEvent>& type, part& value)
{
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
    wxMessageDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, q.text, q.caption,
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
    if (!run_request(request, [&](worker_question& q) { return ask_worker_question(q); }))
        return;
    request.done->set();
}

}

void set_request_window(wxEvtHandler* window)
{
    std::lock_guard lock(port_mutex);
    if (request_window != window) {
        decline_waiting();
        if (request_window)
            request_window->Unbind(question_event, on_thread_question);
        if (window)
            window->Bind(question_event, on_thread_question);
    }
    request_window = window;
}

void clear_request_window(wxEvtHandler* window)
{
    std::lock_guard lock(port_mutex);
    if (request_window != window)
        return;
    decline_waiting();
    request_window->Unbind(question_event, on_thread_question);
    request_window = nullptr;
}

bool take_worker_request(const done_event* done)
{
    std::lock_guard lock(port_mutex);
    auto it = std::find_if(waiting.begin(), waiting.end(), [done](const waiting_request& w) { return w.done == done; });
    if (it == waiting.end())
        return false;
    waiting.erase(it);
    return true;
}

void answer_worker_request(done_event* done, int* result, int code)
{
    *result = code;
    done->set();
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
    if (!run_request(request, [&](model& m) { return run ? run(*this, m) : default_edit_model(*this, m); }))
        return;
    // Whatever the answer, the window goes on with the worker's model.
    set_current_model(*request.data);
    request.done->set();
    show_parts();
}

void mainframe::on_thread_edit_part(wxThreadEvent& event)
{
    const auto request = event.GetPayload<threadeventdata<part>>();
    const auto& run = get_worker_request_dialogs().edit_part;
    if (!run_request(request, [&](part& p) { return run ? run(*this, p) : default_edit_part(*this, p); }))
        return;
    request.done->set();
}

void mainframe::on_thread_choose_category(wxThreadEvent& event)
{
    const auto request = event.GetPayload<threadeventdata<unsigned>>();
    const auto& run = get_worker_request_dialogs().choose_category;
    if (!run_request(request, [&](unsigned& c) { return run ? run(c) : default_choose_category(c); }))
        return;
    request.done->set();
}
