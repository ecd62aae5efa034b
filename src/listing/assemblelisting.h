#pragma once
// Next on the listing page without its controls: the page's values, the
// current vehicle model and part template and the stored settings turned
// into the `listing` handed to the upload, or the message that stops it.
//
// The assembly checks the inputs, looks up the compatibility and condition,
// asks `proceed`, starts the item from the part template, converts each
// field, chooses the shipping, and then writes: from that step on "Batch
// Name" and "Custom Label" are written and the maker's server was told the
// stock number (through tell_stock_number), also when a later check stops;
// "Mileage" is written as the fields are converted, before the fields that
// read it. Each field's text goes in through its declared conversion, or
// through the assembly's own for the fields the item does not take as typed
// (brand, MPN, store category, mileage, batch name, stock location);
// placeholders are expanded in the fields that say so, and a derived field
// (the SKU) joins its parts' texts. Settings are read from the settings
// store as the listing needs them. What needs eBay's cached data, the
// maker's server or the user comes in through listing_services, so tests
// drive the whole assembly without a display or a network.
#include "core/model.h"
#include "core/mpnentry.h"
#include "core/part.h"
#include "ebay/listingrecord.h"
#include "editors/fitment.h"
#include "listing/listing.h"
#include "listing/shippingblocks.h"
#include "listing/shippingsave.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

// The listing page's fields as the user left them: the text of each field of
// the listing (ebay/listingrecord.h) that the form has a control for, the
// shipping section's rows, and two things the seller does not type.
struct listing_form {
    bool valid = true;                   // the page's validators passed
    // By field name. "Price:" is the start price when the form has a
    // "BIN Price:" box, else the BIN price.
    std::map<std::string, wxString> fields;
    // The listing's UUID (listing_session::listing_uuid); empty: its upload
    // draws one. No control shows it: it names the first AddItem, so eBay
    // lists the part once.
    std::string uuid;

    // The field's text; empty when the form has no control for it.
    wxString field(const listing_field& f) const;
    bool has(const listing_field& f) const { return fields.count(f.name) != 0; }
    void set(const listing_field& f, const wxString& text) { fields[f.name] = text; }
    // "Size (inches):" and "Weight:".
    package_texts package() const;
};

// The rest of the listing in preparation.
struct listing_inputs {
    listing_form form;
    // The form's shipping section: a table of rows, not one text; the record
    // keeps the first row of each side through the shipping fields.
    shipping_rows shipping;
    const modelrange* range = nullptr;        // the selected model line; null = none
    wxString condition;                       // the current condition's eBay condition name
    std::map<wxString, wxString> specifics;   // the page's item specifics
    std::vector<wxString> pictures;           // picture files, in order
    std::vector<mpnentry> mpn_entries;        // the MPN entries of the part for this vehicle
    bool no_compatibility = false;            // "Continue without compatibility" was chosen
    wxString vehicle_type;                    // the vehicle type chosen while navigating
};

// What the assembly asks of eBay's cached data, the maker's server and the user.
struct listing_services {
    std::function<std::set<fitmentrow>(const std::set<wxString>&)> lookup_fitment;
    std::function<std::map<int, std::string>()> condition_values;         // id -> display name
    std::function<std::map<wxString, std::string>()> store_categories;    // path -> id
    std::function<bool(const std::string& category_id)> needs_upc;
    std::function<std::string()> upc_unavailable_text;
    std::function<shipping_services()> shipping_services_of;
    std::function<bool()> confirm_free_international;                     // Yes = true
    std::function<void(const std::string& path)> tell_stock_number;       // a GET on the maker's server
    std::function<std::time_t()> now;
    // Asked once, after the lookups and before the assembly writes a setting
    // or tells the server anything: false stops it quietly with nothing
    // written (the seller left the page meanwhile). Empty: go on.
    std::function<bool()> proceed;
};
// Finds the window a question of the assembly belongs to, on the GUI thread:
// null once that window is gone.
using question_parent = std::function<wxWindow*()>;
// The program's own: the lookups and cached replies, a Yes/No question and a
// synchronous authorized GET with reload. The question is asked on the GUI
// thread; it has no parent when `parent` is empty and is declined without
// being shown when `parent` finds no window any more.
listing_services default_listing_services(question_parent parent);

// A check that stopped the listing. An empty message means the user ended it
// (nothing more is shown); an empty caption means the program's name.
struct listing_stop {
    wxString message;
    wxString caption;
};

using listing_result = std::variant<listing, listing_stop>;

// Builds the listing. vehicle and templ are the current model and part
// template: the "Store Category" box may change their store category and an
// empty vehicle type is taken from the inputs (in memory only). Errors of the
// settings store, of the cached replies and of tell_stock_number are thrown.
listing_result assemble_listing(const listing_inputs& in, model& vehicle, part& templ,
                                const listing_services& services);

// The page's "Assembly" numbers: the MPN box split at ';' (a backslash keeps
// the next character), each number rewritten through the entries: in each
// entry, in order, the first variation whose MPN or old MPN equals the number
// (case-insensitive) makes it the variation's MPN, followed by ';' and its
// old MPN when it has one; a later entry compares against the rewritten text.
std::set<wxString> assembly_numbers(const wxString& mpn_box, const std::vector<mpnentry>& entries);

// The request that tells the maker's server the stock number used; the
// number is percent-encoded.
std::string next_number_path(const wxString& stock_number);

// The fixed HTML footer of every description.
std::string description_footer();
