#pragma once
// The inventory check tool: item tags and location tags are scanned into its
// lookup entry. An item number is looked up on eBay (is it still listed?); a
// location tag ("#B_123") becomes the current location, and every item
// scanned after it gets the location written into its SKU. The results are
// listed and coloured, can be narrowed to the problems and exported as CSV.
// The dialog also prints location tags and item tags.
//
// Nothing of it survives its closing except the setting "Hide Inventory
// Instructions" and the SKUs changed on eBay. Lookups run off the GUI thread
// (a busy cursor meanwhile); an answer that arrives after the dialog has
// closed changes nothing.
#include "core/keyturns.h"
#include "settings/inventorycheck.h"

#include <wx/dialog.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxPanel;
class wxStaticText;
class wxTextCtrl;

class inventory : public wxDialog {
public:
    explicit inventory(wxWindow* parent);
    ~inventory() override;

    // Lookup button and Enter in the lookup entry.
    void on_lookup(wxCommandEvent& event);
    // The answer of one lookup, on the GUI thread: records the status and
    // shows it in every row of that item number.
    void on_item(const wxString& number, const wxString& location, const wxString& status);
    // "See &all with errors" toggled: the list again from the results.
    void fill_list(wxCommandEvent& event);
    // A row double-clicked: eBay's page of its item.
    void on_item_activated(wxListEvent& event);
    // "&Export": the rows shown, as CSV in the Documents folder.
    void on_export(wxCommandEvent& event);
    void on_hide_instructions(wxCommandEvent& event);
    void on_print_location_tag(wxCommandEvent& event);
    void on_print_item_tag(wxCommandEvent& event);

    // The rows of the list as shown.
    std::vector<inventory_row> shown_rows() const;

    inventory_results results;
    wxString current_location;   // the last location tag scanned, with its "#"
    // The eBay calls the lookups make (tests put fakes here).
    inventory_ebay ebay_calls = live_inventory_ebay();
    // The scans of one item in order, so that eBay ends with the SKU of the
    // later scan, as the list shows it (shared with the lookups, which may
    // end after the dialog), and per item the turn after the last answer
    // shown.
    std::shared_ptr<key_turns> turns = std::make_shared<key_turns>();
    std::map<std::string, std::uint64_t> shown_turns;

    wxPanel* instructions = nullptr;
    wxCheckBox* hide_instructions = nullptr;
    wxTextCtrl* lookup = nullptr;
    wxListCtrl* list = nullptr;
    // Under the list: why the last lookups failed (never a message box,
    // which the scanner's next Enter would close unread); empty once a
    // lookup succeeds.
    wxStaticText* status_line = nullptr;
    wxCheckBox* errors_only = nullptr;
    wxTextCtrl* location_tag = nullptr;
    wxTextCtrl* item_tag = nullptr;

private:
    long append_row(const inventory_row& row);
};
