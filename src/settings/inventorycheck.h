#pragma once
// What the inventory check decides, without a window: the SKU that carries a
// stock location, the status of a scanned item, the colour of a status, the
// results by location and the rows they give, and the CSV export.
//
// An item tag is an item number; a location tag is a text beginning with "#".
// Scanning a location tag makes it current; every item scanned after it gets
// the location written into its SKU on eBay.
#include "ebay/item.h"

#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Whether a scanned text is a location tag (non-empty, beginning with "#").
bool is_location_tag(const wxString& text);

// The SKU with the location written in. Without a "#" the location is
// appended after one blank (an empty SKU gives " #B_1"); otherwise the part
// from the first "#" up to the next blank (or the end) becomes the location:
// with "#B_123", "BATCH #A_1 1042" becomes "BATCH #B_123 1042".
wxString sku_with_location(const wxString& sku, const wxString& location);

// The eBay calls of the check. get_item reads one item by number and returns
// it with an empty item id when eBay's answer holds none or eBay reports that
// it has no such item (error 17); any other error of eBay's is raised as
// ebay::error, so that it is never taken for a missing item. revise_sku writes a
// new SKU and raises ebay::error when eBay refuses it. Both may block and run
// off the GUI thread.
struct inventory_ebay {
    std::function<ebay::item(const std::string& number)> get_item;
    std::function<void(const std::string& item_id, const std::string& sku)> revise_sku;
};

// The live calls: GetItem and ReviseItem (site 100) with the access token of
// the moment of each call.
inventory_ebay live_inventory_ebay();

// The status of item `number` scanned while `location` was current:
//   "Not Found"       eBay's answer holds no item (or the number is empty)
//   "Not Active"      its listing status is not "Active"
//   "Active"          active, no location current
//   "Updated"         active, its SKU now carries the location
//   "Error-too long"  eBay refused the SKU with error 21671
//   "Error"           eBay refused the SKU otherwise
// Any other failure (transport, an unreadable reply, a reply that is no
// answer) is thrown; the check then shows not_checked_status.
wxString check_item(const std::string& number, const wxString& location, const inventory_ebay& ebay);

// The status of a scan whose lookup failed: a problem row.
inline const wxString not_checked_status = "Not Checked";

// The text colour of a row: "Processing" (its lookup still runs) dark blue
// (0, 64, 78), also in a refill; for a status beginning with "Error" orange
// (235, 150, 101), with "Not" red (214, 86, 90), otherwise green (72, 158, 92).
wxColour status_colour(const wxString& status);

// Whether a status is a problem ("Error..." or "Not...").
bool is_problem_status(const wxString& status);

// One row of the result list: a location row has only the location (empty
// for the items scanned before any location tag), an item row only the item
// number and its status, which is never empty.
struct inventory_row {
    wxString location;
    wxString item;
    wxString status;
    bool operator==(const inventory_row&) const = default;
};

// The results of the check: location, then item number, to status; both in
// ascending order of the text. Items scanned before any location tag are
// under the empty location. A second scan of an item keeps one entry.
class inventory_results {
public:
    void record(const wxString& location, const wxString& item, const wxString& status);
    // The rows of a refill: each location, then its items; with errors_only
    // only the items whose status is a problem (the location row stays).
    std::vector<inventory_row> rows(bool errors_only) const;
    const std::map<wxString, std::map<wxString, wxString>>& entries() const { return entries_; }

private:
    std::map<wxString, std::map<wxString, wxString>> entries_;
};

// One CSV field: quoted (with doubled quotes) when it holds a comma, quote,
// CR or LF; a field beginning with "=", "+", "-" or "@" (also after blanks,
// tabs or CRs), or with a tab or CR, is written behind a single quote so that
// a spreadsheet shows it as text instead of running it.
std::string csv_field(const wxString& text);

// The rows as CSV, UTF-8 behind a byte-order mark: location, item number,
// status; no header; each line ended by "\n".
std::string inventory_csv(const std::vector<inventory_row>& rows);

// "Inventory YYYY-MM-DD.csv" (the local date) in the folder.
std::string inventory_export_path(const std::string& folder, const wxDateTime& date);

// Writes the bytes to path, creating its folder, replacing a file of that
// name whole or not at all. False with the reason in *error when it failed.
bool write_inventory_file(const std::string& path, const std::string& bytes, std::string* error);

// eBay's page of the item: the web host's "/itm/" and the number,
// percent-encoded.
wxString item_page_address(const wxString& number);
