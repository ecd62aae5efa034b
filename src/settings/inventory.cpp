/*
 * Runs the Inventory dialog used with a tag scanner. Each Enter in the lookup box is either a
 * location tag, which becomes the current location, or an item number. An item number is checked
 * on eBay off the GUI thread and shown as a row whose status changes when the answer comes.
 * results keeps every answer by location and item, and fill_list rebuilds the list from it when
 * the errors filter changes; Export writes what the list shows. Scans of the same number are
 * ordered by turns, and shown_turns keeps a late answer from covering a newer one.
 */
#include "settings/inventory.h"

#include "core/settings.h"
#include "platform/knownfolders.h"
#include "platform/messageboxes.h"
#include "platform/notices.h"
#include "platform/offthread.h"
#include "platform/outages.h"
#include "platform/weblinks.h"
#include "settings/inventorytags.h"
#include "settings/locationtags.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <stdexcept>

namespace {

// These are the column indexes, in the order the constructor appends the columns.
enum column { location_column, item_column, status_column };

wxHtmlWindow* html_pane(wxWindow* parent, const wxString& page)
{
    // The pane is a fixed 200 x 130 with no scrollbar, so the instruction text has to fit it.
    auto* pane = new wxHtmlWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(200, 130), wxHW_SCROLLBAR_NEVER);
    pane->SetPage(page);
    return pane;
}

wxPanel* make_instructions(wxWindow* parent)
{
    auto* panel = new wxPanel(parent);
    panel->SetBackgroundColour(*wxWHITE);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(panel, wxID_ANY, "There are two methods to use this tool:"), 0, wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(html_pane(panel, "<center><b>Inventory Check</b><br>To check if an<br>item is active:<br><br>1. Scan item tag"),
             1, wxEXPAND | wxALL, 5);
    // A 1 x 100 bitmap with a simple border draws the vertical rule between the two methods.
    wxBitmap rule(1, 100);
    row->Add(new wxStaticBitmap(panel, wxID_ANY, rule, wxDefaultPosition, wxSize(1, 100), wxBORDER_SIMPLE), 0,
             wxALIGN_CENTER_VERTICAL);
    row->Add(html_pane(panel, "<center><b>Update Stock Location</b><br>To update the stock<br>location of an item:"
                              "<br><br>1. Scan location tag<br>2. Scan item tags"),
             1, wxEXPAND | wxALL, 5);
    column->Add(row, 1, wxEXPAND);
    panel->SetSizer(column);
    return panel;
}

wxTextCtrl* entry_row(wxWindow* parent, wxSizer* sizer, const wxString& hint, const wxString& button_label,
                      const std::function<void()>& action)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // wxTE_PROCESS_ENTER makes the box send wxEVT_TEXT_ENTER, so a scanner's Enter runs the action
    // just as the button does.
    auto* entry = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    entry->SetHint(hint);
    auto* button = new wxButton(parent, wxID_ANY, button_label);
    row->Add(entry, 1, wxEXPAND | wxRIGHT, 5);
    row->Add(button, 0);
    sizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    // Each handler holds its own copy of action, so the function passed in need not outlive the
    // call.
    entry->Bind(wxEVT_TEXT_ENTER, [action](wxCommandEvent&) { action(); });
    button->Bind(wxEVT_BUTTON, [action](wxCommandEvent&) { action(); });
    return entry;
}

}

inventory::inventory(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Inventory", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    // The panel is kept so the Hide Instructions box can show or hide it later.
    instructions = make_instructions(this);
    sizer->Add(instructions, 0, wxEXPAND | wxALL, 5);
    hide_instructions = new wxCheckBox(this, wxID_ANY, "&Hide Instructions");
    sizer->Add(hide_instructions, 0, wxALL, 5);
    hide_instructions->Bind(wxEVT_CHECKBOX, &inventory::on_hide_instructions, this);

    lookup = entry_row(this, sizer, "Location tag or item number", "Lookup", [this] {
        wxCommandEvent event;
        on_lookup(event);
    });

    list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 200), wxLC_REPORT);
    list->AppendColumn("Location");
    list->AppendColumn("Item Number");
    list->AppendColumn("Status");
    // Every header is shown whole.
    for (int column = 0; column < list->GetColumnCount(); ++column) {
        wxListItem header;
        header.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(column, header);
        // A column gets 24 pixels beyond its header text; a column that is already wider keeps its
        // width.
        const int needed = list->GetTextExtent(header.GetText()).x + 24;
        if (list->GetColumnWidth(column) < needed)
            list->SetColumnWidth(column, needed);
    }
    sizer->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    status_line = new wxStaticText(this, wxID_ANY, "");
    status_line->SetForegroundColour(wxColour(214, 86, 90));
    sizer->Add(status_line, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    // Activating a row opens the item's page (on_item_activated).
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &inventory::on_item_activated, this);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(CreateStdDialogButtonSizer(wxOK), 0, wxALIGN_CENTER_VERTICAL);
    auto* export_button = new wxButton(this, wxID_ANY, "&Export");
    buttons->Add(export_button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    export_button->Bind(wxEVT_BUTTON, &inventory::on_export, this);
    errors_only = new wxCheckBox(this, wxID_ANY, "See &all with errors");
    buttons->Add(errors_only, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    // Toggling the filter rebuilds the list from results, not from the rows on screen.
    errors_only->Bind(wxEVT_CHECKBOX, &inventory::fill_list, this);
    sizer->Add(buttons, 0, wxALL, 5);

    sizer->Add(new wxStaticText(this, wxID_ANY, "Print Location Tag:"), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    location_tag = entry_row(this, sizer, "Enter Location...example: #B_123", "Print", [this] {
        wxCommandEvent event;
        on_print_location_tag(event);
    });
    sizer->Add(new wxStaticText(this, wxID_ANY, "Print Item Tag:"), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    item_tag = entry_row(this, sizer, "Enter Item Number", "Print", [this] {
        wxCommandEvent event;
        on_print_item_tag(event);
    });

    // The saved choice is applied before SetSizerAndFit, so the dialog is fitted without the
    // hidden panel.
    if (setting::hide_inventory_instructions.on()) {
        hide_instructions->SetValue(true);
        instructions->Hide();
    }
    SetSizerAndFit(sizer);
    // Focus starts in the lookup box, where the scanner's input is meant to go.
    lookup->SetFocus();
}

inventory::~inventory() = default;

long inventory::append_row(const inventory_row& row)
{
    // Rows are always appended at the end; the index returned is that row's.
    const long at = list->InsertItem(list->GetItemCount(), row.location);
    list->SetItem(at, item_column, row.item);
    list->SetItem(at, status_column, row.status);
    if (!row.status.empty())   // an item row; a location row has no status
        list->SetItemTextColour(at, status_colour(row.status));
    return at;
}

void inventory::on_lookup(wxCommandEvent&)
{
    const wxString text = lookup->GetValue();
    // A location tag gives a row with only the location and becomes current_location; later item
    // scans are recorded under it.
    if (is_location_tag(text)) {
        append_row({text, {}, {}});
        current_location = text;
    } else {
        // The row shows "Processing" at once. The check's answer replaces it through on_item, and
        // results holds "Processing" until then.
        append_row({{}, text, "Processing"});
        results.record(current_location, text, "Processing");
        const std::string number = text.utf8_string(), location = current_location.utf8_string();
        // The turn taken here orders this scan after earlier scans of the same number; the
        // background call waits on it.
        const std::uint64_t taken = turns->take(number);
        platform::run_off_gui_thread<std::string>(
            this,
            [calls = ebay_calls, number, location, turns = turns, taken] {
                // After the earlier scans of the item: the later scan's SKU is the one eBay keeps.
                const key_turns::turn turn = turns->wait(number, taken);
                // The turn object lives until the check returns or throws, so it covers the whole
                // check.
                try {
                    return check_item(number, wxString::FromUTF8(location), calls).utf8_string();
                } catch (const platform::unreachable_error&) {
                    throw;   // told by the outage place
                } catch (const std::exception& e) {
                    // Any other failure is rethrown with the item number, and that text becomes
                    // the status line below.
                    throw std::runtime_error("Failed to check item " + number + " on eBay:\n" + e.what());
                }
            },
            [this, number, location, taken](std::string& status) {
                // An answer that comes after that of a later scan of the item
                // is kept in the results but does not cover the later one.
                std::uint64_t& shown = shown_turns[number];
                // shown_turns[number] holds one past the latest turn whose answer is shown. When
                // scans take turns 4 and 5, the answer to 5 sets it to 6, and a late answer to 4
                // (4 < 6) is only recorded.
                if (taken < shown) {
                    results.record(wxString::FromUTF8(location), wxString::FromUTF8(number), wxString::FromUTF8(status));
                    return;
                }
                shown = taken + 1;
                // A reason left from an earlier failure is cleared by a good answer.
                status_line->SetLabel("");
                // on_item records the answer and updates every row of this number.
                on_item(wxString::FromUTF8(number), wxString::FromUTF8(location), wxString::FromUTF8(status));
            },
            [this, number, location, taken](const std::string& error) {
                // The scan stays a problem row, its reason under the list;
                // the scanner goes on. No box: the scanner's next Enter
                // would close it unread and be lost as a scan.
                std::uint64_t& shown = shown_turns[number];
                // An outage too is told here, not in a box of its own.
                platform::take_press_word();
                if (taken < shown)
                    return;   // a later scan of the item has been answered
                shown = taken + 1;
                // The row gets not_checked_status rather than staying at "Processing".
                on_item(wxString::FromUTF8(number), wxString::FromUTF8(location), not_checked_status);
                // When the failure has already been reported as an outage, a short line naming the
                // item replaces the error text.
                status_line->SetLabel(platform::failure_already_told()
                                          ? wxString("eBay cannot be reached: item " + number + " was not checked.")
                                          : wxString::FromUTF8(error));
                // The reason wraps to the list's width so it stays readable under it.
                status_line->Wrap(list->GetSize().x);
                Layout();
            },
            {.busy_cursor = true});
    }
    // The box is cleared and refocused, so the next scan starts empty.
    lookup->Clear();
    lookup->SetFocus();
    // The list scrolls to the newest row.
    if (list->GetItemCount() > 0)
        list->EnsureVisible(list->GetItemCount() - 1);
}

void inventory::on_item(const wxString& number, const wxString& location, const wxString& status)
{
    results.record(location, number, status);
    for (long row = 0; row < list->GetItemCount(); ++row) {
        // Only item rows have a status, so location rows never match. Every earlier row of the
        // same number gets the new status too.
        if (!list->GetItemText(row, status_column).empty() && list->GetItemText(row, item_column) == number) {
            list->SetItem(row, status_column, status);
            list->SetItemTextColour(row, status_colour(status));
        }
    }
}

void inventory::fill_list(wxCommandEvent&)
{
    // The errors_only value decides which recorded rows results gives back.
    list->DeleteAllItems();
    for (const inventory_row& row : results.rows(errors_only->GetValue()))
        append_row(row);
}

std::vector<inventory_row> inventory::shown_rows() const
{
    std::vector<inventory_row> rows;
    // The text is read back from the list, so the export follows the errors filter as shown.
    for (long row = 0; row < list->GetItemCount(); ++row)
        rows.push_back({list->GetItemText(row, location_column), list->GetItemText(row, item_column),
                        list->GetItemText(row, status_column)});
    return rows;
}

void inventory::on_item_activated(wxListEvent& event)
{
    const wxString number = list->GetItemText(event.GetIndex(), item_column);
    // Location rows have no item number and open nothing.
    if (number.empty())
        return;
    open_web_page(item_page_address(number));
}

void inventory::on_export(wxCommandEvent&)
{
    // The file is named from the documents folder and the current time.
    const std::string path = inventory_export_path(platform::documents_folder(), wxDateTime::Now());
    std::string error;
    // On failure, write_inventory_file fills error, and that text is shown in the box.
    if (write_inventory_file(path, inventory_csv(shown_rows()), &error))
        platform::message_box("Saved to " + wxString::FromUTF8(path), "Message", wxOK, this);
    else
        platform::message_box("The inventory could not be saved to " + wxString::FromUTF8(path) + ":\n" +
                                  wxString::FromUTF8(error),
                              "Message", wxOK | wxICON_ERROR, this);
}

void inventory::on_hide_instructions(wxCommandEvent&)
{
    const bool hide = hide_instructions->GetValue();
    instructions->Show(!hide);
    // The choice is stored as 1 or 0 and read again by the constructor.
    setting::hide_inventory_instructions.set(hide ? 1 : 0);
    Layout();
}

void inventory::on_print_location_tag(wxCommandEvent&)
{
    // The typed text, a callback that clears the box, and a printer are handed over. The printer
    // runs print_location_tags off the GUI thread under the busy cursor.
    print_location_tag_entry(location_tag->GetValue(), [this] { location_tag->Clear(); },
                             [this](const std::vector<wxString>& locations) {
                                 platform::run_off_gui_thread<void>(
                                     this, [locations] { print_location_tags(locations); }, {}, {},
                                     {.busy_cursor = true});
                             });
}

void inventory::on_print_item_tag(wxCommandEvent&)
{
    const wxString text = item_tag->GetValue();
    // The box is cleared before the empty check, so it ends empty either way.
    item_tag->Clear();
    if (text.empty())
        return;
    std::vector<std::string> numbers;
    for (const wxString& part : wxSplit(text, ',', '\\'))
        numbers.push_back(part.utf8_string());
    // Told under the list, never in a box: the scanner's next Enter would
    // close it unread.
    print_item_tags_later(this, numbers, [this](const std::string& said) {
        // Whatever the printing reports replaces the status line's text.
        status_line->SetLabel(wxString::FromUTF8(said));
        status_line->Wrap(list->GetSize().x);
        Layout();
    });
}
