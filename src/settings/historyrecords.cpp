/*
 * Reads the History records from the settings store for the dialog and for the listing page: the
 * rows to show, the tag reprint, deletion, the item numbers typed by the seller, and the values a
 * record gives back when it is listed again. Each function looks its record up again through
 * history_record::key_of, and nothing is kept between calls.
 */
#include "settings/historyrecords.h"

#include "core/moneytext.h"
#include "core/runninguploads.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "settings/inventorytags.h"

#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

std::vector<history_row> history_rows(bool errors_only)
{
    std::vector<std::string> keys = history_record::ids();
    std::sort(keys.begin(), keys.end());
    std::vector<history_row> rows;
    for (const std::string& key : keys) {
        const std::string record = history_record::key_of(key);
        const wxString id = history_record::item_id.get(record);
        const bool uploading = running_uploads::sends_listing_of(record);
        // With errors_only, a row is dropped when it has an id (it reached eBay) or when its
        // upload still runs. What is left are uploads that ended without an id.
        if ((!id.empty() || uploading) && errors_only)
            continue;
        rows.push_back({key, id, read_listing_fields(record).text(listing_fields::title),
                         first_picture(history_record::images.get(record)), uploading});
    }
    return rows;
}

wxString first_picture(const wxString& images)
{
    if (images.empty())
        return {};
    // A backslash before ';' keeps it inside the path: "a\;b.jpg;c.jpg" gives "a;b.jpg" first.
    const wxArrayString paths = wxSplit(images, ';', '\\');
    return paths.empty() ? wxString() : paths[0];
}

wxString reprint_price(int bin_cents, int start_cents)
{
    // Example: a bin price of 0 and a start price of 1500 give 1500 cents, shown as "15.00".
    const int cents = std::max(bin_cents, start_cents);
    return wxString::FromUTF8(money_shown(money::from_cents(cents)));
}

void reprint_history_record(const std::string& key)
{
    const std::string record = history_record::key_of(key);
    const wxString images = history_record::images.get(record);
    namespace h = history_record;
    const kept_values kept = read_listing_fields(record);
    inventory_tag tag;
    // A picture that is gone leaves the tag's picture blank.
    if (!images.empty())
        tag.picture = load_label_picture(first_picture(images));
    tag.item = h::item_id.get(record);
    tag.title = kept.text(listing_fields::title);
    tag.url = h::url.get(record);
    tag.label = kept.text(listing_fields::sku);
    tag.stock_number = h::stock_number.get(record);
    tag.price = reprint_price(kept.number(listing_fields::bin_price), kept.number(listing_fields::start_price));
    tag.make = h::make.get(record);
    tag.model = h::model.get(record);
    tag.part_type = h::part.get(record);
    print_inventory_tag(tag);
}

wxString history_record_url(const std::string& key)
{
    return history_record::url.get(history_record::key_of(key));
}

void delete_history_record(const std::string& key)
{
    // An empty key is ignored, so nothing is removed under an empty name.
    if (!key.empty())
        history_record::remove(key);
}

long long item_number_in(const wxString& text)
{
    const std::string bytes = text.utf8_string();
    // A text that starts with a number ends here: "123" gives 123, and "0042" gives 42. A text
    // with no leading number reads 0 and goes on to the scan.
    const long long leading = std::strtoll(bytes.c_str(), nullptr, 10);
    if (leading != 0)
        return leading;
    long long largest = 0;
    // Every start position is tried, and positions that are not digits read 0. For "itm/2345", the
    // starts at '2', '3', '4' and '5' give 2345, 345, 45 and 5, so the largest is 2345.
    for (size_t at = 0; at < bytes.size(); ++at)
        largest = std::max(largest, std::strtoll(bytes.c_str() + at, nullptr, 10));
    return largest;
}

std::vector<std::string> item_numbers_in(const wxString& text)
{
    std::vector<std::string> numbers;
    if (text.empty())
        return numbers;
    for (const wxString& part : wxSplit(text, ',', '\\'))
        numbers.push_back(std::to_string(item_number_in(part)));
    return numbers;
}

std::optional<history_listing> read_history_listing(const std::string& key)
{
    namespace h = history_record;
    const std::string record = h::key_of(key);
    // An empty key or a record that is gone gives nothing, and the caller opens no listing page.
    if (key.empty() || !h::exists(key))
        return std::nullopt;
    history_listing out;
    out.part = h::part.get(record);
    out.part_id = h::part_id.get(record);
    out.make = h::make.get(record);
    out.models = h::model.get(record);
    out.years = h::years.get(record);
    const wxString images = h::images.get(record);
    if (!images.empty())
        for (const wxString& path : wxSplit(images, ';', '\\'))
            out.pictures.push_back(path);
    out.fields = read_listing_fields(record);
    out.title = out.fields.text(listing_fields::title);
    out.description = out.fields.text(listing_fields::description);
    out.uuid = h::uuid.get(record).utf8_string();
    return out;
}

const part* find_history_part(const std::vector<part>& parts, const history_listing& record)
{
    // The template of the record's id, however renamed since; else the
    // first of its title.
    if (record.part_id != 0)
        for (const part& p : parts)
            if (p.id == record.part_id)
                return &p;
    for (const part& p : parts)
        if (p.title == record.part)
            return &p;
    return nullptr;
}

std::optional<model> find_history_vehicle(const std::vector<model>& models, const history_listing& record)
{
    const std::string models_text = record.models.utf8_string();
    const std::string years = record.years.utf8_string();
    for (const model& m : models) {
        // Only the first model with the record's models text is tried. If none of its ranges has
        // the record's years, the search ends with nothing rather than going on to later models.
        if (m.models_text() != models_text)
            continue;
        for (const modelrange& range : m.ranges) {
            if (range.years_text() == years) {
                model copy = m;
                // The copy keeps the model's other values but narrows its ranges to the one
                // matched.
                copy.ranges = {range};
                return copy;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}
