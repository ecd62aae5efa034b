#include "app/uploadwindow.h"

#include "app/mainframe.h"
#include "app/partsmenu.h"
#include "app/workerrequests.h"
#include "core/partstore.h"
#include "core/runninguploads.h"
#include "listing/uploadthread.h"
#include "platform/background.h"
#include "platform/guithread.h"
#include "platform/messageboxes.h"
#include "platform/modaldialogs.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <exception>
#include <memory>

namespace {

bool has_top_window()
{
    return wxTheApp && wxTheApp->GetTopWindow();
}

}

int window_upload_gui::ask(const upload_question& q)
{
    if (!has_top_window())
        return answer_without_window(q);
    int code = wxID_CANCEL;
    const bool ran = call_on_gui_thread([&] {
        if (!has_top_window()) {
            code = answer_without_window(q);
            return;
        }
        try {
            long style = wxCENTRE;
            if (q.kind == upload_question::buttons::ok)
                style |= wxOK;
            else if (q.kind == upload_question::buttons::yes_no)
                style |= wxYES_NO;
            else
                style |= wxYES_NO | wxCANCEL;
            wxMessageDialog dialog(platform::seller_window(), wxString::FromUTF8(q.text), wxString::FromUTF8(q.caption),
                                   style);
            if (!q.yes_label.empty() || !q.no_label.empty())
                dialog.SetYesNoLabels(wxString::FromUTF8(q.yes_label), wxString::FromUTF8(q.no_label));
            code = dialog.ShowModal();
        } catch (...) {
            // The upload gets Cancel; the failure goes to the main loop's report.
            code = wxID_CANCEL;
            platform::post_to_gui_thread([failure = std::current_exception()] { std::rethrow_exception(failure); });
        }
    });
    // Declined (the application is ending): answered as without a window.
    return ran ? code : answer_without_window(q);
}

bool window_upload_gui::edit_model(model& vehicle)
{
    return send_worker_request(edit_model_event, vehicle) == wxID_OK;
}

std::optional<part> window_upload_gui::edit_part(std::uint64_t record)
{
    edited_template edited;
    {
        parts_ref parts = get_parts(false);
        part* p = find_record(*parts, record);
        if (!p)
            return std::nullopt;
        edited.value = *p;
    }
    part* copy = &edited.value;
    const std::uint32_t opened = copy->hash();
    if (send_worker_request(edit_part_event, edited) != wxID_OK)
        return std::nullopt;
    // Found again as its record: a refused save rolled back while the editor
    // was open changes its title, not its record. A reset of the catalogue
    // while it was open read the templates again as records of their own:
    // then it is found as it was opened. What cannot be kept is told. The
    // picture files move only for an edit the checks took, here on the
    // upload's thread.
    wxString told;
    bool kept = false;
    {
        parts_ref parts = get_parts(false);
        part* p = find_record(*parts, record);
        if (!p)
            p = find_part(*parts, opened);
        // Checked again: the list may have changed while the editor was open.
        if (!p)
            told = template_edit_not_kept(*copy, template_gone);
        else if (!copy->builtin && title_and_group_taken(*parts, *copy, p->record))
            told = template_edit_not_kept(*copy, template_title_taken);
        else {
            const placed_picture placed =
                edited.picture ? place_accepted_picture(*edited.picture, *copy) : placed_picture();
            told = placed.told;
            kept = placed.kept;
            if (kept) {
                // An id the server gave meanwhile stays. The record is the
                // upload's again: its later requests name the template by it.
                if (copy->id == 0)
                    copy->id = p->id;
                *p = *copy;
            }
        }
    }
    if (!told.empty()) {
        upload_question question;
        question.text = told.utf8_string();
        question.caption = "Message";
        question.kind = upload_question::buttons::ok;
        ask(question);
    }
    if (!kept)
        return std::nullopt;
    copy->save();
    return *copy;
}

std::optional<unsigned> window_upload_gui::choose_category(unsigned current, std::uint64_t part_record)
{
    unsigned category = current;
    if (send_worker_request(choose_category_event, category) != wxID_OK)
        return std::nullopt;
    std::optional<part> changed;
    {
        parts_ref parts = get_parts(false);
        if (part* p = find_record(*parts, part_record)) {
            p->category = wxString::Format("%u", category);
            changed = *p;
        }
    }
    if (changed)
        changed->save();
    return category;
}

namespace {

// A top window other than the main window closes once no upload runs and no
// nested loop (a dialog, a message box, a popup menu) runs any more (the
// seller ends them), as a close asked by the seller.
class upload_end_closer : public wxTimer {
public:
    static void start()
    {
        auto* closer = new upload_end_closer;
        closer->Notify();
    }

    void Notify() override
    {
        if (running_uploads::count() > 0 || platform::nested_loops_open() > 0) {
            StartOnce(50);
            return;
        }
        if (wxWindow* top = wxTheApp->GetTopWindow())
            top->Close();
        wxTheApp->CallAfter([this] { delete this; });
    }
};

}

window_upload_gui::window_upload_gui()
{
    platform::track_modal_dialogs();
}

void window_upload_gui::end_process(int code)
{
    note_exit_request(code);
    if (!wxTheApp)
        return;
    // The other uploads may still be listing their items, and the seller may
    // be typing the next: the main window says so and closes once they are
    // done, through its usual questions.
    wxTheApp->CallAfter([] {
        if (auto* frame = dynamic_cast<mainframe*>(wxTheApp->GetTopWindow()))
            frame->end_once_uploads_done();
        else
            upload_end_closer::start();
    });
}
