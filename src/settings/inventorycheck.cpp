#include "settings/inventorycheck.h"

#include "core/peerchanges.h"
#include "core/settings.h"
#include "ebay/error.h"
#include "ebay/listingcalls.h"
#include "ebay/request.h"
#include "ebay/xml.h"
#include "platform/failurefiles.h"
#include "platform/knownfolders.h"
#include "platform/percentencode.h"
#include "platform/replacefile.h"

#include <fstream>
#include <string_view>

bool is_location_tag(const wxString& text)
{
    return text.StartsWith("#");
}

wxString sku_with_location(const wxString& sku, const wxString& location)
{
    const int hash = sku.Find('#');
    if (hash == wxNOT_FOUND)
        return sku + " " + location;
    const size_t from = size_t(hash);
    // A SKU that carries this location already (a second scan of the item)
    // stays as it is, also where the location holds blanks.
    const size_t after = from + location.length();
    if (sku.compare(from, location.length(), location) == 0 && (after == sku.length() || sku[after] == ' '))
        return sku;
    const size_t blank = sku.find(' ', from);
    const size_t to = blank == wxString::npos ? sku.length() : blank;
    return sku.substr(0, from) + location + sku.substr(to);
}

namespace {

// eBay's error for an item number it does not know.
constexpr int ebay_no_such_item = 17;

}

inventory_ebay live_inventory_ebay()
{
    inventory_ebay calls;
    calls.get_item = [](const std::string& number) {
        // A fresh item: an answer without an item then leaves its id empty
        // instead of being a failure.
        ebay::item fetched;
        const std::string token = get_ebay_access_token().utf8_string();
        const std::string request = ebay::get_item_request(number);
        const std::string reply = ebay::call(token, "GetItem", request, 100);
        // Only eBay's "no such item" means the item is not there; a refused
        // token, a call limit or a system error says nothing about the item
        // and goes on to the caller.
        const pugi::xml_document doc = ebay::load_xml(reply);
        if (const auto errors = ebay::read_errors(doc); !errors.empty()) {
            if (errors.count(ebay_no_such_item))
                return fetched;
            throw ebay::error(errors, request, reply);
        }
        // A failure that names no error of eBay's says nothing about the item either.
        if (const std::string ack = doc.document_element().child_value("Ack"); ack != "Success" && ack != "Warning") {
            platform::write_failure_files(request, reply);
            throw std::runtime_error("GetItem failed: eBay did not say how the item stands, so it was not checked.");
        }
        ebay::parse_item(reply, fetched);
        return fetched;
    };
    calls.revise_sku = [](const std::string& item_id, const std::string& sku) {
        const std::string token = get_ebay_access_token().utf8_string();
        ebay::revise_item(token.c_str(), item_id, money(), sku.c_str());
    };
    return calls;
}

wxString check_item(const std::string& number, const wxString& location, const inventory_ebay& ebay)
{
    if (number.empty())
        return "Not Found";   // no item has an empty number
    const ebay::item fetched = ebay.get_item(number);
    if (fetched.item_id.empty())
        return "Not Found";
    if (fetched.listing_status != "Active")
        return "Not Active";
    if (location.empty())
        return "Active";
    const wxString sku = sku_with_location(wxString::FromUTF8(fetched.sku), location);
    try {
        const peer_change_entry change("The SKU \"" + sku.utf8_string() + "\" of eBay item " + fetched.item_id, "eBay");
        ebay.revise_sku(fetched.item_id, sku.utf8_string());
    } catch (const ebay::error& e) {
        return e.has(21671) ? "Error-too long" : "Error";
    }
    return "Updated";
}

bool is_problem_status(const wxString& status)
{
    return status.StartsWith("Error") || status.StartsWith("Not");
}

wxColour status_colour(const wxString& status)
{
    if (status == "Processing")
        return wxColour(0, 64, 78);
    if (status.StartsWith("Error"))
        return wxColour(235, 150, 101);
    if (status.StartsWith("Not"))
        return wxColour(214, 86, 90);
    return wxColour(72, 158, 92);
}

void inventory_results::record(const wxString& location, const wxString& item, const wxString& status)
{
    entries_[location][item] = status;
}

std::vector<inventory_row> inventory_results::rows(bool errors_only) const
{
    std::vector<inventory_row> out;
    for (const auto& [location, items] : entries_) {
        out.push_back({location, {}, {}});
        for (const auto& [item, status] : items) {
            if (!errors_only || is_problem_status(status))
                out.push_back({{}, item, status});
        }
    }
    return out;
}

std::string csv_field(const wxString& text)
{
    std::string field = text.utf8_string();
    // Spreadsheets skip leading blanks, tabs and CRs before a formula, and
    // take a leading tab or CR as a formula's start themselves.
    const size_t first = field.find_first_not_of(" \t\r");
    const bool leading_control = !field.empty() && (field[0] == '\t' || field[0] == '\r');
    if (leading_control || (first != std::string::npos && std::string_view("=+-@").find(field[first]) != std::string_view::npos))
        field.insert(0, 1, '\'');
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string inventory_csv(const std::vector<inventory_row>& rows)
{
    // The byte-order mark tells spreadsheets that the file is UTF-8.
    std::string out = "\xEF\xBB\xBF";
    for (const inventory_row& row : rows)
        out += csv_field(row.location) + "," + csv_field(row.item) + "," + csv_field(row.status) + "\n";
    return out;
}

std::string inventory_export_path(const std::string& folder, const wxDateTime& date)
{
    return platform::join_path(folder, "Inventory " + date.FormatISODate().utf8_string() + ".csv");
}

bool write_inventory_file(const std::string& path, const std::string& bytes, std::string* error)
{
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !platform::create_folders(path.substr(0, slash))) {
        if (error)
            *error = "Cannot create the folder " + path.substr(0, slash);
        return false;
    }
    return platform::replace_file(
        path,
        [&bytes](const std::string& temp) {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), std::streamsize(bytes.size()));
            out.flush();
            return bool(out);
        },
        error);
}

wxString item_page_address(const wxString& number)
{
    const std::string encoded =
        platform::percent_encode(number.utf8_string(), platform::is_unreserved, platform::hex_case::upper);
    try {
        return wxString::FromUTF8(ebay::address(ebay::service::web, "/itm/" + encoded));
    } catch (const std::exception&) {
        return {};
    }
}
