#pragma once
// What the upload of a listing asks of the GUI thread. The upload runs on a
// worker thread; every call here blocks that worker until the GUI thread has
// answered (the main window implements it with a queued call and a wait;
// tests answer from a script). No call may be made on the GUI thread.
#include "core/model.h"
#include "core/part.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A message box or question of the upload. Buttons: ok (a centred message),
// yes_no, or yes_no_cancel (a message dialog; empty labels keep the usual
// ones). The answer is wxID_OK, wxID_YES, wxID_NO or wxID_CANCEL; closing a
// dialog counts as Cancel.
struct upload_question {
    enum class buttons { ok, yes_no, yes_no_cancel };
    std::string text;
    std::string caption = "Message";
    buttons kind = buttons::ok;
    std::string yes_label;
    std::string no_label;
};

class upload_gui {
public:
    virtual ~upload_gui() = default;

    // Shows the message or question and returns the button chosen.
    virtual int ask(const upload_question& question) = 0;

    // Lets the user edit the model (a copy the upload owns). True when the
    // edit was accepted (wxID_OK).
    virtual bool edit_model(model& vehicle) = 0;

    // Lets the user edit the part template that is the record given
    // (part::record), in the process-wide list: the GUI thread finds it, runs
    // the editor, finds it again by its record, saves an accepted edit and
    // returns a copy of it. Empty when declined, when no template is that
    // record, or when the edit could not be kept (the seller is told). The
    // worker never touches the list itself.
    virtual std::optional<part> edit_part(std::uint64_t record) = 0;

    // Lets the user choose an eBay category, starting from `current`. On an
    // accepted choice the GUI thread also gives the template that is the
    // record that category and saves it (when one exists); returns the
    // chosen id.
    virtual std::optional<unsigned> choose_category(unsigned current, std::uint64_t part_record) = 0;

    // Ends the program with this exit code: the seller is told at once; once
    // the uploads (this one too) and the open dialogs have ended, the main
    // window closes on the GUI thread, asking what a close asks, and the
    // application returns the code. Returns at once; the calling upload
    // returns after this call.
    virtual void end_process(int code) = 0;
};

// The GUI that upload threads use; the main window installs its own at
// start-up. Until then (or after it is cleared) messages go to the notice
// sink, questions and requests count as declined (wxID_NO / nothing) and
// end_process does nothing but is remembered by last_exit_request().
void set_upload_gui(std::shared_ptr<upload_gui> gui);
std::shared_ptr<upload_gui> get_upload_gui();
int last_exit_request();   // 0 while nobody asked
// Remembers the exit code an upload asked for; the application returns it.
void note_exit_request(int code);

// Asks the question of the upload under way on this thread: the one way an
// upload asks or tells the seller. What the upload's press holds (an
// outage's word, the notices of the upload; platform::with_held_words)
// goes in front of the question's text: one upload, one word, never a box
// before or after the question. Returns the answer, as upload_gui::ask.
int ask_in_upload(upload_gui& gui, upload_question question);

// What a question gets when no window can show it: a message goes to the
// notice sink and counts as OK; a question is declined (No, or Cancel where
// there is one), and goes to the notice sink with the answer it got.
int answer_without_window(const upload_question& question);
