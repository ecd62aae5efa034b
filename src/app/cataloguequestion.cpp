#include "app/cataloguequestion.h"

#include "app/workerrequests.h"

#include <wx/thread.h>

catalogue_move_answer ask_catalogue_move(const wxString& caption, const wxString& text)
{
    worker_question q;
    q.caption = caption;
    q.text = text;
    q.cancel = "Ask me &later";
    return catalogue_move_answer_of(wxThread::IsMain() ? ask_worker_question(q) : send_worker_request(question_event, q));
}

void install_catalogue_move_question()
{
    // The question now reaches the window from any thread; the progress
    // stays as it was installed.
    catalogue_move_prompt prompt = set_catalogue_move_prompt({});
    prompt.ask = ask_catalogue_move;
    set_catalogue_move_prompt(prompt);
}
