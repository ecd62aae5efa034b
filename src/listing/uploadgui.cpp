#include "listing/uploadgui.h"

#include "platform/guarded.h"
#include "platform/notices.h"
#include "platform/outages.h"

#include <wx/defs.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

std::atomic<int> exit_request{0};

// Without a window nothing can be asked: messages become notices, questions
// and edits are declined.
class no_window_gui : public upload_gui {
public:
    int ask(const upload_question& question) override { return answer_without_window(question); }
    bool edit_model(model&) override { return false; }
    std::optional<part> edit_part(std::uint64_t) override { return std::nullopt; }
    std::optional<unsigned> choose_category(unsigned, std::uint64_t) override { return std::nullopt; }
    void end_process(int code) override { exit_request = code; }
};

guarded<std::shared_ptr<upload_gui>> current_gui;

}

void set_upload_gui(std::shared_ptr<upload_gui> gui)
{
    *current_gui.locked() = std::move(gui);
}

std::shared_ptr<upload_gui> get_upload_gui()
{
    if (std::shared_ptr<upload_gui> gui = current_gui.copy())
        return gui;
    return std::make_shared<no_window_gui>();
}

int ask_in_upload(upload_gui& gui, upload_question question)
{
    question.text = platform::with_held_words(question.text);
    return gui.ask(question);
}

int answer_without_window(const upload_question& question)
{
    // A question is declined, but what it asks about (and the words of the
    // upload it carries) is still told, with the answer it got: the
    // upload's one word, never none.
    platform::notice n;
    n.text = question.text;
    n.caption = question.caption;
    int answer = wxID_OK;
    if (question.kind != upload_question::buttons::ok) {
        const bool cancel = question.kind == upload_question::buttons::yes_no_cancel;
        answer = cancel ? wxID_CANCEL : wxID_NO;
        std::string chosen = cancel ? "Cancel" : question.no_label.empty() ? "No" : question.no_label;
        std::erase(chosen, '&');
        n.text += "\nPartwright could not ask this: the answer was \"" + chosen + "\".";
    }
    platform::show_notice(n);
    return answer;
}

int last_exit_request()
{
    return exit_request;
}

void note_exit_request(int code)
{
    exit_request = code;
}
