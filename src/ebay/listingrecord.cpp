/*
 * Builds each listing field from small factories that bind a pointer to an item member into the
 * field's conversions: form text into the item, item into a kept value, and kept value back into
 * form text. The fields are defined in listing_fields and listed in declaration order in one
 * static, non-const vector. write_listing_fields and read_listing_fields walk that vector and skip
 * fields without a history key. scoped_listing_field appends to the same vector and takes its
 * entry out again on destruction, so scoped fields always follow the declared ones.
 */
#include "ebay/listingrecord.h"

#include "core/cdecimal.h"
#include "core/moneytext.h"
#include "core/settings.h"
#include "core/textutil.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cmath>
#include <limits>

namespace {

using kept_as = listing_field::kept_as;

// A text value reads as 0, so asking a text-kept field for a number yields 0 and does not fail.
int kept_number_of(const kept_value& kept)
{
    const int* n = std::get_if<int>(&kept);
    return n ? *n : 0;
}

// Used both for a count's form text and for writing a number into a field kept as text.
wxString decimal_text_of(int value)
{
    return wxString::Format("%d", value);
}

// Whole cents of an amount, a third decimal cut off (19.999 is 1999); the
// product is first rounded to a thousandth of a cent, so that a price that
// binary floating point holds a hair low (19.99, a rate of 12.99) keeps its
// cent.
int listing_whole_cents(double amount)
{
    // Example: 19.99 * 100000 may come out just under 1999000; rounding gives 1999000, then /1000
    // gives 1999.0 and trunc gives 1999. For 19.999: 1999900 / 1000 = 1999.9, which trunc cuts to
    // 1999.
    return static_cast<int>(std::trunc(std::round(amount * 100000.0) / 1000.0));
}

// An amount as the record's number of cents (an int: a box takes no more).
int kept_cents(money amount)
{
    // A cents count outside int's range saturates at the nearest int limit and does not wrap.
    return static_cast<int>(std::clamp<std::int64_t>(amount.cents(), std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

wxString dollars_text_of(int cents)
{
    // Goes through money_shown, so a kept 1999 comes back as the form's own dollar text ("19.99").
    return wxString::FromUTF8(money_shown(money::from_cents(cents)));
}

// An amount typed in dollars, kept in cents: a money box of 0 or more (empty
// is 0), to the cent; the assembly asks more of the box that holds the price.
listing_field money_listing_field(const char* name, const char* key, double ebay::item::*member)
{
    // The box is read with money_range::zero_or_more; the item holds dollars as a double, and the
    // record holds whole cents through listing_whole_cents. `name` is captured as a pointer, and
    // every caller here passes a string literal.
    return {name, key, kept_as::number,
            [member, name](const wxString& text, ebay::item& it) {
                const money_box_reading read = read_money_box(to_utf8(text), name, money_range::zero_or_more);
                // No amount means the box was refused; its refusal text becomes the
                // listing_text_refused message.
                if (!read.amount)
                    throw listing_text_refused(read.refusal);
                it.*member = read.amount->dollars();
            },
            [member](const ebay::item& it) { return std::optional<kept_value>(listing_whole_cents(it.*member)); },
            [](const kept_value& kept) { return std::optional<wxString>(dollars_text_of(kept_number_of(kept))); }};
}

// A count typed in the form (core/moneytext.h: "1,500" is 1500); empty is 0,
// anything else is refused with `refusal`.
int form_count(const wxString& text, const char* refusal)
{
    // Any text that read_count_box cannot read as a count is refused with the caller's own
    // message.
    const std::optional<int> n = read_count_box(to_utf8(text));
    if (!n)
        throw listing_text_refused(refusal);
    return *n;
}

// A whole number of the package.
listing_field whole_listing_field(const char* name, const char* key, int ebay::item::*member, const char* refusal)
{
    return {name, key, kept_as::number,
            [member, refusal](const wxString& text, ebay::item& it) { it.*member = form_count(text, refusal); },
            [member](const ebay::item& it) { return std::optional<kept_value>(it.*member); },
            [](const kept_value& kept) { return std::optional<wxString>(decimal_text_of(kept_number_of(kept))); }};
}

// A check box: "1" ticked.
listing_field flag_listing_field(const char* name, const char* key, bool ebay::item::*member)
{
    return {name, key, kept_as::number,
            [member](const wxString& text, ebay::item& it) { it.*member = text == "1"; },
            [member](const ebay::item& it) { return std::optional<kept_value>(it.*member ? 1 : 0); },
            [](const kept_value& kept) { return std::optional<wxString>(kept_number_of(kept) != 0 ? "1" : "0"); }};
}

// The first row of a shipping side: whether it is flat, and the first row's
// service and rate when it has one.
using shipping_side = shippingdetails ebay::item::*;

listing_field shipping_flat_listing_field(const char* name, const char* key, shipping_side side)
{
    // Has no into_item and no to_form: the record keeps whether the side is flat, even when it has
    // no rows, but a form opened from the record never takes it back.
    return {name, key, kept_as::number, {},
            [side](const ebay::item& it) { return std::optional<kept_value>((it.*side).flat ? 1 : 0); }, {}};
}

listing_field shipping_service_listing_field(const char* name, const char* key, shipping_side side)
{
    return {name, key, kept_as::text, {},
            [side](const ebay::item& it) {
                const shippingdetails& block = it.*side;
                // With no rows the value is nullopt, and write_listing_fields writes nothing under
                // this key.
                return block.options.empty() ? std::nullopt
                                             : std::optional<kept_value>(block.options.front().service);
            },
            {}};
}

listing_field shipping_rate_listing_field(const char* name, const char* key, shipping_side side)
{
    return {name, key, kept_as::number, {},
            [side](const ebay::item& it) {
                const shippingdetails& block = it.*side;
                return block.options.empty() ? std::nullopt
                                             : std::optional<kept_value>(kept_cents(block.options.front().rate));
            },
            [](const kept_value& kept) { return std::optional<wxString>(dollars_text_of(kept_number_of(kept))); }};
}

// A number value reads as empty text.
wxString kept_text_of(const kept_value& kept)
{
    const wxString* text = std::get_if<wxString>(&kept);
    return text ? *text : wxString();
}

// Always returns a text, so a kept empty text clears the control instead of leaving it as it was.
std::optional<wxString> kept_text_in_form(const kept_value& kept)
{
    return kept_text_of(kept);
}

// A text the item carries as typed; `key` empty: the record does not keep it.
listing_field text_listing_field(const char* name, const char* key, std::string ebay::item::*member)
{
    // into_item is always set. from_item and to_form are set only when the key is non-empty;
    // otherwise read and write skip the field.
    listing_field field{name, key, kept_as::text,
                        [member](const wxString& text, ebay::item& it) { it.*member = to_utf8(text); }};
    if (field.kept_in_record()) {
        field.from_item = [member](const ebay::item& it) {
            return std::optional<kept_value>(wxString::FromUTF8(it.*member));
        };
        field.to_form = kept_text_in_form;
    }
    return field;
}

// A text of the form that the assembly reads itself; the record does not keep it.
listing_field form_text_field(const char* name, bool expanded = false)
{
    // Has no conversions at all: with an empty key, read and write skip it, and only its name and
    // `expanded` carry meaning.
    listing_field field{name, "", kept_as::text};
    field.expanded = expanded;
    return field;
}

listing_field subtitle_listing_field()
{
    return {"Subtitle", "", kept_as::text, [](const wxString& text, ebay::item& it) {
                // The setting is checked on each conversion, not when the field is built; while it
                // is off, the item's subtitle stays as it was.
                if (setting::subtitles.on())
                    it.subtitle = to_utf8(text);
            }};
}

// The record keeps the box's text; the item carries its first 1000
// characters as the condition description (and the whole text expanded into
// the description template, which the assembly does).
listing_field description_listing_field()
{
    // Left(1000) counts wxString characters. With no from_item, write_listing_fields stores the
    // text found in `typed` under "Description".
    return {"Description", "description", kept_as::text,
            [](const wxString& text, ebay::item& it) { it.condition_description = to_utf8(text.Left(1000)); },
            {}, kept_text_in_form};
}

listing_field video_listing_field()
{
    // The item keeps the video path as a wxString, without the UTF-8 conversion the other texts
    // get.
    return {"Video", "", kept_as::text, [](const wxString& text, ebay::item& it) { it.video_file = text; }};
}

listing_field stock_number_listing_field()
{
    // The record does not keep it; it reaches the record only as part of the SKU.
    return {"Stock Number", "", kept_as::text,
            [](const wxString& text, ebay::item& it) { it.stock_number = leading_int(to_utf8(text)); }};
}

// The parts with a blank between each two; empty parts leave no blanks at
// the ends (one in the middle leaves two blanks), and an empty label is no
// SKU.
listing_field sku_listing_field(std::vector<const listing_field*> parts)
{
    // Built on the text field, so from_item writes the item's sku under "label".
    listing_field field = text_listing_field("SKU", "label", &ebay::item::sku);
    field.to_form = {};   // no control shows it
    field.parts = std::move(parts);
    // Trace: parts "A", "", "7" give "A" + " " + "" + " " + "7" = "A  7". Parts "", "B", "" give "
    // B ", which Trim makes "B". All three empty give two blanks, which trim to "".
    field.join = [](const std::vector<wxString>& texts) {
        wxString label;
        for (size_t i = 0; i < texts.size(); ++i)
            label += (i == 0 ? "" : " ") + texts[i];
        return label.Trim(true).Trim(false);
    };
    return field;
}

listing_field quantity_listing_field()
{
    return {"Quantity", "quantity", kept_as::number,
            [](const wxString& text, ebay::item& it) {
                // form_count yields an int, which is stored in the item's unsigned quantity.
                it.quantity = static_cast<unsigned>(form_count(text, "Quantity is invalid."));
            },
            [](const ebay::item& it) { return std::optional<kept_value>(static_cast<int>(it.quantity)); },
            [](const kept_value& kept) {
                const int n = kept_number_of(kept);
                // A kept 0, and a missing value, which reads as 0, gives nullopt, so the form's
                // quantity stays as it is.
                return n > 0 ? std::optional<wxString>(decimal_text_of(n)) : std::nullopt;
            }};
}

}

namespace listing_fields {

const listing_field title = text_listing_field("Title", "title", &ebay::item::title);
const listing_field subtitle = subtitle_listing_field();
const listing_field description = description_listing_field();
const listing_field brand = form_text_field("Brand");
const listing_field mpn = form_text_field("MPN");
const listing_field video = video_listing_field();
const listing_field store_category = form_text_field("Store Category");
const listing_field mileage = form_text_field("Mileage", true);
const listing_field batch_name = form_text_field("Batch Name", true);
const listing_field stock_location = form_text_field("Stock Location", true);
const listing_field stock_number = stock_number_listing_field();
// The SKU's parts are listed in join order.
const listing_field sku = sku_listing_field({&batch_name, &stock_location, &stock_number});
const listing_field bin_price = money_listing_field("BIN Price", "bin price", &ebay::item::price);
const listing_field start_price = money_listing_field("Start Price", "start price", &ebay::item::start_price);
const listing_field best_offer = flag_listing_field("Best Offer", "best offer", &ebay::item::best_offer);
const listing_field quantity = quantity_listing_field();
const listing_field domestic_flat =
    shipping_flat_listing_field("Domestic Flat", "domestic flat", &ebay::item::domestic);
const listing_field domestic_service =
    shipping_service_listing_field("Domestic Service", "domestic service", &ebay::item::domestic);
const listing_field domestic_rate =
    shipping_rate_listing_field("Domestic Rate", "domestic rate", &ebay::item::domestic);
const listing_field international_flat =
    shipping_flat_listing_field("International Flat", "international flat", &ebay::item::international);
const listing_field international_service =
    shipping_service_listing_field("International Service", "international service", &ebay::item::international);
const listing_field international_rate =
    shipping_rate_listing_field("International Rate", "international rate", &ebay::item::international);
const listing_field depth = whole_listing_field("Depth", "depth", &ebay::item::depth, "Depth is invalid.");
const listing_field length = whole_listing_field("Length", "length", &ebay::item::length, "Length is invalid.");
const listing_field width = whole_listing_field("Width", "width", &ebay::item::width, "Width is invalid.");
const listing_field weight_major =
    whole_listing_field("Pounds", "weight major", &ebay::item::weight_major, "Weight is invalid.");
const listing_field weight_minor =
    whole_listing_field("Ounces", "weight minor", &ebay::item::weight_minor, "Weight is invalid.");

}

namespace {

std::vector<const listing_field*>& declared_listing_fields()
{
    namespace f = listing_fields;
    // A function-local static, built on first call. Its order is the order in which records are
    // written and read, and it is non-const so that scoped_listing_field can change it.
    static std::vector<const listing_field*> fields{
        &f::title,         &f::subtitle,           &f::description,
        &f::brand,         &f::mpn,                &f::video,
        &f::store_category, &f::mileage,           &f::batch_name,
        &f::stock_location, &f::stock_number,      &f::sku,
        &f::bin_price,     &f::start_price,        &f::best_offer,
        &f::quantity,      &f::domestic_flat,      &f::domestic_service,
        &f::domestic_rate, &f::international_flat, &f::international_service,
        &f::international_rate,
        &f::depth,         &f::length,             &f::width,
        &f::weight_major,  &f::weight_minor,
    };
    return fields;
}

}
// Returns the same vector by reference, so a scoped field shows up here for as long as it lives.
const std::vector<const listing_field*>& listing_record_fields()
{
    return declared_listing_fields();
}


kept_value kept_values::of(const listing_field& field) const
{
    // Looks values up by field name, not by history key. A field the record does not keep, or an
    // unknown one, falls back by kind.
    auto found = by_name.find(field.name);
    if (found != by_name.end())
        return found->second;
    return field.kept == kept_as::number ? kept_value(0) : kept_value(wxString());
}

int kept_values::number(const listing_field& field) const
{
    return kept_number_of(of(field));
}

wxString kept_values::text(const listing_field& field) const
{
    return kept_text_of(of(field));
}

void write_listing_fields(const std::string& record, const ebay::item& it,
                          const std::map<std::string, wxString>& typed)
{
    for (const listing_field* field : listing_record_fields()) {
        if (!field->kept_in_record())
            continue;
        std::optional<kept_value> kept;
        // from_item takes precedence; `typed` is consulted only for fields without it, matched by
        // field name.
        if (field->from_item)
            kept = field->from_item(it);
        else if (auto text = typed.find(field->name); text != typed.end())
            kept = text->second;
        // Nullopt, from either source, leaves this key unwritten.
        if (!kept)
            continue;
        // A number field takes kept_number_of, so a text arriving from `typed` for it is written
        // as 0; a text field gets a number written as its decimal text.
        if (field->kept == kept_as::number)
            history_record::number_value{field->history_key.c_str()}.set(record, kept_number_of(*kept));
        else if (const wxString* text = std::get_if<wxString>(&*kept))
            history_record::text_value{field->history_key.c_str()}.set(record, *text);
        else
            history_record::text_value{field->history_key.c_str()}.set(record, decimal_text_of(kept_number_of(*kept)));
    }
}

kept_values read_listing_fields(const std::string& record)
{
    kept_values out;
    for (const listing_field* field : listing_record_fields()) {
        if (!field->kept_in_record())
            continue;
        // Every kept field gets an entry, so of() falls back only for fields the record does not
        // keep.
        if (field->kept == kept_as::number)
            out.by_name[field->name] = history_record::number_value{field->history_key.c_str()}.get(record);
        else
            out.by_name[field->name] = history_record::text_value{field->history_key.c_str()}.get(record);
    }
    return out;
}

scoped_listing_field::scoped_listing_field(listing_field field)
    : declared(std::make_unique<listing_field>(std::move(field)))
{
    std::vector<const listing_field*>& fields = declared_listing_fields();
    // The check runs only where assert is active. Fields the record does not keep may share the
    // empty key, so only kept fields' keys are compared.
    assert(std::none_of(fields.begin(), fields.end(), [this](const listing_field* f) {
        return f->name == declared->name || (declared->kept_in_record() && f->history_key == declared->history_key);
    }));
    // The vector holds a raw pointer; the unique_ptr member owns the field until the destructor
    // removes it.
    fields.push_back(declared.get());
}

scoped_listing_field::~scoped_listing_field()
{
    std::vector<const listing_field*>& fields = declared_listing_fields();
    // Removes the entry by pointer identity, so other fields keep their order.
    fields.erase(std::remove(fields.begin(), fields.end(), declared.get()), fields.end());
}
