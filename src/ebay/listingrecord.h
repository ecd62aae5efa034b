#pragma once
// The listing record: the values of a listing that travel from the listing
// form through the eBay item into the history record, and from the record
// back into a form opened from it again ("Try again"). Each value is declared
// here once, as a `listing_field`, with its name, the name the history record
// keeps it under (if it keeps it) and its conversions; the form, the assembly,
// the history writer and reader and the relisted form go through these
// declarations and never carry the value by hand.
//
// A derived field has no control: its text joins the texts of its parts (the
// SKU of the batch name, the stock location and the stock number).
//
// A field's form text is what its control shows: a text box's text, "1" or
// "0" for a check box. A history record keeps a value as a number (a DWORD;
// missing reads 0) or a text (missing reads empty).
//
// The declarations are read on any thread; scoped_listing_field changes the
// list and is meant for a test's setup, before anything reads it.
#include "ebay/item.h"

#include <wx/string.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// A value as a history record keeps it.
using kept_value = std::variant<int, wxString>;

struct listing_field {
    enum class kept_as { number, text };

    std::string name;          // what the form calls it ("Quantity"); unique
    // Its value name in a history record; unique. Empty: the record does not
    // keep it.
    std::string history_key{};
    kept_as kept = kept_as::number;
    // Puts the form's text into the item. Empty for a value the listing's
    // assembly converts with conversions of its own (the MPN and brand as
    // item specifics, the store category, the texts remembered or printed on
    // the tag) or that the item gets elsewhere (the shipping rows); a field
    // without it and without a control of its own gets no box on the form.
    // A whole number's text that holds none raises listing_text_refused.
    std::function<void(const wxString& text, ebay::item& it)> into_item{};
    // What the record keeps of the item; nothing writes no value. Empty for a
    // kept field whose record keeps the text the seller typed (the
    // description, which the item carries expanded into the template).
    std::function<std::optional<kept_value>(const ebay::item& it)> from_item{};
    // The form's text for a kept value; nothing (or an empty function)
    // leaves the control as it is.
    std::function<std::optional<wxString>(const kept_value& kept)> to_form{};
    // The form's text holds placeholders ($MAKE, $DESCRIPTION...) that the
    // listing expands before it uses the text.
    bool expanded = false;
    // A derived field: the fields whose listing texts `join` makes its text
    // of, in order.
    std::vector<const listing_field*> parts{};
    std::function<wxString(const std::vector<wxString>& texts)> join{};

    bool derived() const { return !parts.empty(); }
    bool kept_in_record() const { return !history_key.empty(); }
};

// A form text a field cannot take; what() is the message that says so
// ("Quantity is invalid.").
struct listing_text_refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The fields of a listing, in the order a record is written.
const std::vector<const listing_field*>& listing_record_fields();

namespace listing_fields {

// The texts of the listing.
extern const listing_field title;
extern const listing_field subtitle;         // put in only while the setting "Subtitiles" is on
extern const listing_field description;      // the description box; the item's condition description
// The part's numbers: the assembly makes item specifics of them.
extern const listing_field brand;
extern const listing_field mpn;              // the MPN (or MPN / UPC) box
extern const listing_field video;            // a local video file; empty = none
// Where the part is kept and how the seller finds it again.
extern const listing_field store_category;   // a store category path (or id)
extern const listing_field mileage;          // remembered in the setting "Mileage"
extern const listing_field batch_name;       // remembered in the setting "Batch Name"
extern const listing_field stock_location;
extern const listing_field stock_number;
// The SKU ("Custom Label"): batch name, stock location and stock number,
// a blank between each two, no blank at the ends.
extern const listing_field sku;

// Money is kept in whole cents and shown in dollars with two decimals
// ("19.99", "25.00"), up to largest_amount (core/money.h); a money field's
// text is a money box of 0 or more ("<name> must be ..." otherwise).
extern const listing_field bin_price;     // the fixed price, or the auction's Buy It Now
extern const listing_field start_price;   // the auction's start price; 0 = fixed price
extern const listing_field best_offer;
extern const listing_field quantity;      // a kept 0 leaves the form's quantity as it is
// The first shipping row of each side; the form's shipping section and the
// shipping choices fill the item's rows, so these have no control of their own.
extern const listing_field domestic_flat;
extern const listing_field domestic_service;   // eBay service code; kept only with a row
extern const listing_field domestic_rate;      // kept only with a row
extern const listing_field international_flat;
extern const listing_field international_service;
extern const listing_field international_rate;
// The package, in whole inches, pounds and ounces.
extern const listing_field depth;
extern const listing_field length;
extern const listing_field width;
extern const listing_field weight_major;
extern const listing_field weight_minor;

}

// The values one history record keeps, by field name.
struct kept_values {
    std::map<std::string, kept_value> by_name;

    // The field's value; a missing one reads 0 or empty, as its kind says.
    kept_value of(const listing_field& field) const;
    int number(const listing_field& field) const;     // 0 for a text value
    wxString text(const listing_field& field) const;  // empty for a number
};

// Writes every kept field's value of the item into the history record
// `record` (its full key, "History\<id>"); a field kept as the seller typed
// it (no from_item) is written from `typed`, its text by field name, and not
// at all when `typed` has none.
void write_listing_fields(const std::string& record, const ebay::item& it,
                          const std::map<std::string, wxString>& typed = {});
// Every kept field's value as the record holds it.
kept_values read_listing_fields(const std::string& record);

// Adds a field after the declared ones for as long as it lives (a test
// declares its own field this way). Not thread-safe: nothing may read the
// fields meanwhile. Names and history keys (those it has) stay unique.
class scoped_listing_field {
public:
    explicit scoped_listing_field(listing_field field);
    ~scoped_listing_field();
    scoped_listing_field(const scoped_listing_field&) = delete;
    scoped_listing_field& operator=(const scoped_listing_field&) = delete;

    const listing_field& field() const { return *declared; }

private:
    std::unique_ptr<listing_field> declared;
};
