/*
 * Builds and runs the History dialog. build reads the rows from history_rows and lays them out
 * five cells wide, then fills in the pictures later from a decode on another thread. Each row
 * button defers its handler with CallAfter. Try again and Delete first go through said_why_not,
 * which rebuilds the rows and explains when the record is gone or is being sent. A watch on the
 * running uploads posts on_uploads_changed, which compares the uploading_rows and failed_rows kept
 * by the last build against the uploads running now and rebuilds only when they differ.
 */
#include "settings/history.h"

#include "core/runninguploads.h"
#include "core/settings.h"
#include "platform/messageboxes.h"
#include "platform/offthread.h"
#include "platform/weblinks.h"
#include "settings/historyrecords.h"
#include "settings/historythumbnails.h"
#include "settings/inventorytags.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/defs.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/weakref.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

history::history(int)
    : wxDialog(nullptr, wxID_ANY, "History", wxDefaultPosition, wxSize(640, 480),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    // The default asks through a text box owned by this dialog. Tests replace the member after
    // construction, and on_print_number treats an empty function as no answer.
    ask_item_numbers = [this] { return platform::text_from_user("Enter item number or URL:", "Partwright", "", this); };
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The rows live in a scrolled panel so that any number of records fits the 640 x 480 dialog;
    // each scroll step is 9 pixels.
    panel = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    panel->SetScrollRate(9, 9);
    sizer->Add(panel, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(CreateStdDialogButtonSizer(wxOK), 0, wxALIGN_CENTER_VERTICAL);
    auto* print_number = new wxButton(this, wxID_ANY, "Print for item &number...");
    buttons->Add(print_number, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    print_number->Bind(wxEVT_BUTTON, &history::on_print_number, this);
    errors_only = new wxCheckBox(this, wxID_ANY, "See all with &errors");
    buttons->Add(errors_only, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    errors_only->Bind(wxEVT_CHECKBOX, &history::build, this);
    sizer->Add(buttons, 0, wxALL, 5);
    SetSizer(sizer);

    wxCommandEvent event;
    // The rows are built before the watch begins, so the first upload change is compared against
    // filled uploading_rows and failed_rows.
    build(event);
    // The callback itself touches no widget: it only posts on_uploads_changed through the window
    // link.
    uploads_watch = running_uploads::watch([link = platform::window_link(this), this] {
        link.post([this] { on_uploads_changed(); });
    });
}

history::~history()
{
    // Ends the watch registered in the constructor, using the number that watch returned.
    running_uploads::unwatch(uploads_watch);
}

void history::on_uploads_changed()
{
    // A row is built again when its upload ended, and when an upload began to
    // send the listing of a row that offers "Try again" and "Delete" or made
    // way for its own record by pruning the row's.
    const auto sending = [](const std::string& key) {
        // Uploads are matched by the record name that key_of gives, the same name history_rows
        // checks.
        return running_uploads::sends_listing_of(history_record::key_of(key));
    };
    const auto offered = [&sending](const std::string& key) { return history_record::exists(key) && !sending(key); };
    // The rows are rebuilt when a row shown as uploading is no longer sent, or when a failed row
    // is gone or is now being sent. For example, with uploading_rows {a} and a no longer sent,
    // any_of gives true and the rows are built once.
    if (std::any_of(uploading_rows.begin(), uploading_rows.end(), std::not_fn(sending)) ||
        !std::all_of(failed_rows.begin(), failed_rows.end(), offered)) {
        wxCommandEvent event;
        build(event);
    }
}

bool history::said_why_not(const std::string& key)
{
    std::string why;
    if (!history_record::exists(key))
        why = "This record is no longer in History: the oldest records make way for new listings.";
    else if (running_uploads::sends_listing_of(history_record::key_of(key)))
        why = "This listing is being uploaded now: it can be tried again or deleted once its upload has ended.";
    else
        return false;
    // The rows are rebuilt before the box opens, so the row behind it already shows the record as
    // gone or as being uploaded.
    wxCommandEvent event;
    build(event);
    platform::message_box(why, "History", wxOK | wxICON_INFORMATION, this);
    return true;
}

void history::build(wxCommandEvent&)
{
    // Every cell of the previous rows is destroyed here; the new grid replaces the panel's sizer
    // further down.
    panel->DestroyChildren();
    // Five columns: picture, ID, title and two buttons. Only the title column grows.
    auto* grid = new wxFlexGridSizer(5, 5, 5);
    grid->AddGrowableCol(2);
    // The columns keep their widths without rows: an item number's twelve
    // digits whole, a title column that shares out what the dialog has left
    // (the buttons stay in view; the full title scrolls in its box and shows
    // as its tip).
    // (The padding is what a GTK box or button puts around its text.)
    const int id_width = panel->GetTextExtent("000000000000").x + 36;
    const int title_width = 160;
    const int button_width = panel->GetTextExtent("Try again").x + 36;
    const int widths[] = {90, id_width, title_width, button_width, button_width};
    int column = 0;
    for (const char* header : {"Picture", "ID", "Title", "", ""}) {
        auto* text = new wxStaticText(panel, wxID_ANY, header);
        // Each header sets its column's least width: the larger of the width above and the header
        // text's own width. The columns therefore stay that wide even with no rows.
        text->SetMinSize(wxSize(std::max(widths[column++], text->GetBestSize().x), -1));
        grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
    }

    // The row pictures are decoded off the GUI thread and put in as they
    // arrive; rows rebuilt meanwhile drop them.
    std::vector<std::string> picture_files;
    // picture_files[i] and picture_cells[i] are pushed together, so index i names the same row in
    // both and in the decoded results.
    std::vector<wxWeakRef<wxStaticBitmap>> picture_cells;
    // These are refilled below, so on_uploads_changed always compares against the rows shown now.
    uploading_rows.clear();
    failed_rows.clear();
    for (const history_row& row : history_rows(errors_only->GetValue())) {
        if (row.picture.empty()) {
            // A 1 x 1 spacer keeps the five-cell rhythm of the grid when the record has no
            // picture.
            grid->Add(1, 1);
        } else {
            auto* cell = new wxStaticBitmap(panel, wxID_ANY, wxNullBitmap, wxDefaultPosition,
                                            wxSize(history_thumbnail_width, history_thumbnail_height));
            grid->Add(cell);
            picture_files.push_back(row.picture.utf8_string());
            picture_cells.emplace_back(cell);
        }
        auto* id = new wxTextCtrl(panel, wxID_ANY, row.id, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
        id->SetInitialSize(wxSize(id_width, -1));
        grid->Add(id, 0, wxALIGN_CENTER_VERTICAL);
        auto* title = new wxTextCtrl(panel, wxID_ANY, row.title, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
        title->SetInitialSize(wxSize(title_width, -1));
        title->SetToolTip(row.title);
        grid->Add(title, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
        // The key is copied because the click handlers outlive this loop's row.
        const std::string key = row.key;
        auto add_button = [&](const wxString& label, void (history::*handler)(const std::string&)) {
            auto* button = new wxButton(panel, wxID_ANY, label);
            button->SetMinSize(wxSize(std::max(button_width, button->GetBestSize().x), -1));
            // After the click: Delete destroys the rows, this button among them.
            button->Bind(wxEVT_BUTTON, [this, handler, key](wxCommandEvent&) {
                // CallAfter runs the handler once the click event has returned. key and handler
                // are copied into it, so nothing of the button is needed then.
                CallAfter([this, handler, key] { (this->*handler)(key); });
            });
            grid->Add(button, 0, wxALIGN_CENTER_VERTICAL);
        };
        if (row.uploading) {
            // Its upload may still list it: nothing to try again or delete.
            uploading_rows.push_back(key);
            grid->Add(new wxStaticText(panel, wxID_ANY, "Being uploaded..."), 0, wxALIGN_CENTER_VERTICAL);
            // This spacer takes the fifth column, where the second button would be.
            grid->Add(1, 1);
        } else if (!row.id.empty()) {
            add_button("View", &history::on_view);
            add_button("Reprint", &history::on_reprint);
        } else {
            failed_rows.push_back(key);
            add_button("Try again", &history::on_try_again);
            add_button("Delete", &history::on_delete);
        }
    }
    panel->SetSizer(grid);
    // FitInside updates the panel's scroll area to the new grid.
    panel->FitInside();
    Layout();
    if (picture_files.empty())
        return;
    // The files are decoded in order on another thread; the second function later puts each result
    // into its cell by index.
    platform::run_off_gui_thread<std::vector<wxImage>>(
        this,
        [picture_files] {
            std::vector<wxImage> pictures;
            for (const std::string& file : picture_files)
                pictures.push_back(history_thumbnail(file));
            return pictures;
        },
        [picture_cells](std::vector<wxImage>& pictures) {
            // The loop is bounded by both sizes. An invalid image (the file is gone or is not a
            // picture) leaves its cell blank, and a null weak reference skips a cell destroyed by
            // a later build.
            for (size_t i = 0; i < pictures.size() && i < picture_cells.size(); ++i)
                if (picture_cells[i] && pictures[i].IsOk())
                    picture_cells[i]->SetBitmap(wxBitmap(pictures[i]));
        });
}

void history::on_view(const std::string& key)
{
    open_web_page(history_record_url(key));
}

void history::on_reprint(const std::string& key)
{
    // Reads the picture and talks to the printing system: off the GUI thread.
    platform::run_off_gui_thread<void>(
        this, [key] { reprint_history_record(key); }, {}, {}, {.busy_cursor = true});
}

void history::on_try_again(const std::string& key)
{
    if (said_why_not(key))
        return;
    // This is set before the dialog ends, so the caller reads it once ShowModal returns wxID_OK.
    chosen = wxString::FromUTF8(key);
    // When the dialog is shown modeless, only the return code is set and the dialog stays open.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

void history::on_delete(const std::string& key)
{
    if (said_why_not(key))
        return;
    delete_history_record(key);
    wxCommandEvent event;
    // The rows are read again so the deleted record's row disappears.
    build(event);
}

void history::on_print_number(wxCommandEvent&)
{
    // An empty answer gives no numbers. Otherwise each comma entry is reduced to its number: "12,
    // itm/345" gives "12" and "345".
    const std::vector<std::string> numbers = item_numbers_in(ask_item_numbers ? ask_item_numbers() : wxString());
    if (numbers.empty())
        return;
    print_item_tags_later(this, numbers);
}
