#pragma once
// Worker-to-window requests: a worker thread that needs the user to decide
// something (edit the vehicle model, edit the part template, choose another
// eBay category) asks the main window through call_on_gui_thread and blocks
// until the GUI thread has run the dialog and answered.
//
// The worker owns the value and the int that receives the dialog's return
// code; the GUI thread touches them only while the worker waits. wxID_OK
// (5100) means accepted, anything else declined.
#include "core/part.h"
#include "editors/partpicturefiles.h"

#include <wx/event.h>
#include <wx/string.h>

#include <functional>
#include <optional>

class mainframe;
struct model;

// What a request carries inside its wxThreadEvent.
template <class T>
struct threadeventdata {
    T* data = nullptr;       // the worker's value to edit
    int* result = nullptr;   // receives the dialog's return code
};

// What the part editor's request edits: the template, and the picture
// files its editor's OK accepted (none when none were). The worker puts
// them in place (place_accepted_picture) once it took the edit, off the
// GUI thread.
struct edited_template {
    part value;
    std::optional<accepted_picture> picture;
};

// A question with up to three buttons, asked of the user for a worker; the
// answer is wxID_YES, wxID_NO or wxID_CANCEL (the third button or closing).
struct worker_question {
    wxString caption;
    wxString text;
    wxString yes = "&Yes";
    wxString no = "&No";
    wxString cancel = "Cancel";
};

// The request types (payload threadeventdata<model>, <edited_template>, <unsigned>,
// <worker_question>), processed by the window that answers on the GUI thread
// while the worker waits. The window handles the first three; the question is
// answered by whichever window is registered, without a handler of its own
// (set_request_window binds it).
wxDECLARE_EVENT(edit_model_event, wxThreadEvent);
wxDECLARE_EVENT(edit_part_event, wxThreadEvent);
wxDECLARE_EVENT(choose_category_event, wxThreadEvent);
wxDECLARE_EVENT(question_event, wxThreadEvent);

// Sends one request from a worker thread and waits for the answer; returns
// the dialog's return code. With no window to answer, nothing is queued, the
// call does not wait and the request counts as declined (wxID_CANCEL); so
// does a request still waiting when the window withdraws or the application
// begins to end. A dialog that throws answers wxID_CANCEL and its exception
// goes on to the main loop's report. Must not be called on the GUI thread.
// A request for the part editor first waits for the part templates
// (get_parts), whose check the editor's OK makes; it throws what that throws.
int send_worker_request(const wxEventTypeTag<wxThreadEvent>& type, model& value);
int send_worker_request(const wxEventTypeTag<wxThreadEvent>& type, edited_template& value);
int send_worker_request(const wxEventTypeTag<wxThreadEvent>& type, unsigned& category);
int send_worker_request(const wxEventTypeTag<wxThreadEvent>& type, worker_question& question);
// GUI thread: asks the question at once (the installed runner or a message dialog).
int ask_worker_question(worker_question& question);

// The window that answers requests: the main window registers itself while it
// lives and withdraws as its destruction begins. Withdrawing (or replacing
// the window) declines every request still waiting in the old window's
// queue: those events are dropped with the window, and no worker may wait
// for ever.
void set_request_window(wxEvtHandler* window);
void clear_request_window(wxEvtHandler* window);   // only when it is the current one

// How the main window runs the three dialogs of the requests. The defaults
// show the catalogue editors (editmodel, editpartdlg, treedlg); tests put
// their own in place. Each returns the dialog's return code; the category
// chooser also writes its chosen id, accepted or not.
struct worker_request_dialogs {
    std::function<int(mainframe& frame, model& target)> edit_model;
    std::function<int(mainframe& frame, part& target)> edit_part;
    std::function<int(unsigned& category)> choose_category;
    std::function<int(worker_question& question)> ask;   // default: a message dialog
};
// Replaces the runners (an empty member keeps the default); returns the old set.
worker_request_dialogs set_worker_request_dialogs(worker_request_dialogs dialogs);
const worker_request_dialogs& get_worker_request_dialogs();
