/*
 * Computes the parts of a listing upload that need neither network nor window, and keeps the
 * listing history in the settings store. Picture, field, report and refusal helpers are plain
 * functions of their arguments and settings. The history writes that pick among records go through
 * one process-wide guarded history_writer, one at a time. write_history_record creates a listing's
 * record before it is sent and prunes the oldest. complete_history_record and
 * complete_earlier_tries later mark it, and the other tries carrying its UUID, with eBay's item
 * id.
 */
#include "listing/uploadsteps.h"

#include "core/moneytext.h"
#include "core/runninguploads.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/listingrecord.h"
#include "platform/guarded.h"
#include "platform/settingsstore.h"

#include <wx/arrstr.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Only a strictly larger area replaces the current best, so equal sizes keep the earlier one and
// zero-sized members never win. Areas are multiplied in long long so that two int sides cannot
// overflow. Example: members 400x300 and 800x600 give the 800x600 address.
std::string best_picture_address(const ebay::picture& pic)
{
    std::string best = pic.url;
    long long largest = 0;
    for (const auto& m : pic.members) {
        long long size = static_cast<long long>(m.width) * m.height;
        if (size > largest) {
            largest = size;
            best = m.url;
        }
    }
    return best;
}

std::string replace_image_placeholders(std::string text, const std::map<int, std::string>& addresses)
{
    // One pass, taking each "$IMAGE" with all the digits that follow it, so
    // that "$IMAGE10" is never read as "$IMAGE1" and "0" and an address is
    // never searched again.
    static const std::string mark = "$IMAGE";
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, from)) {
        size_t end = at + mark.size();
        // At most nine digits are taken, keeping atoi within int range. With more digits, the
        // check below sees a digit after the run and copies the placeholder as written.
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && end - at < mark.size() + 9)
            ++end;
        out.append(text, from, at - from);
        // A bare "$IMAGE" with no digits skips the lookup and is copied as it stands.
        auto address = end > at + mark.size() ? addresses.find(std::atoi(text.c_str() + at + mark.size()))
                                              : addresses.end();
        // Example: "see $IMAGE2." with {2: "a.jpg"} gives "see a.jpg."; with no picture 2 it stays
        // "see $IMAGE2.".
        if (address != addresses.end() && (end == text.size() || !std::isdigit(static_cast<unsigned char>(text[end]))))
            out += address->second;
        else
            out.append(text, at, end - at);
        from = end;
    }
    out.append(text, from, std::string::npos);
    return out;
}

namespace {

// The setting "Mileage" as a number; a text value counts when it is a whole
// number ("12,400"), not by its leading digits ("12,400 miles" is none).
int mileage_number()
{
    // A non-zero numeric setting wins; only otherwise is the text setting read.
    int n = setting::mileage_number.get();
    if (n != 0)
        return n;
    return read_whole_number(to_utf8(setting::mileage_text.get())).value_or(0);
}

}

// Make, model, years and the description are sent only when the vehicle has a model line, and all
// come from its first range. The vehicle type falls back to the template's first group. The
// mileage goes in only when non-zero. The two keyword texts are joined by a blank even when either
// is empty.
std::map<std::string, std::string> upload_form_fields(const upload_copies& c)
{
    std::map<std::string, std::string> f;
    f["minprice"] = money_six_decimals(c.templ.min_price);
    f["maxprice"] = money_six_decimals(c.templ.max_price);
    if (!c.vehicle.ranges.empty()) {
        const modelrange& r = c.vehicle.ranges.front();
        f["make"] = to_utf8(c.vehicle.make);
        f["model"] = to_utf8(r.name);
        f["submodel"] = to_utf8(r.submodel);
        f["first_year"] = std::to_string(r.firstyear);
        f["last_year"] = std::to_string(r.lastyear);
        f["description"] = c.description;
    }
    f["part"] = to_utf8(c.templ.title);
    wxString vehicle = c.vehicle.vehicle_type;
    if (vehicle.empty()) {
        wxArrayString groups = c.templ.get_groups();
        if (!groups.empty())
            vehicle = groups[0];
    }
    if (!vehicle.empty())
        f["vehicle"] = to_utf8(vehicle);
    auto mpn = c.item.specifics.find("Manufacturer Part Number");
    if (mpn != c.item.specifics.end() && !mpn->second.empty())
        f["mpn"] = *mpn->second.begin();
    // The donor's fields go in only with this setting on.
    if (setting::enable_rideroster.on()) {
        f["bike_name"] = to_utf8(get_custom_label());
        f["purchase_price"] = money_text(c.donor.purchase_price);
        f["year"] = std::to_string(c.donor.year);
        f["speedo_mileage"] = std::to_string(c.donor.speedo_mileage);
    }
    if (int mileage = mileage_number(); mileage != 0)
        f["title_mileage"] = std::to_string(mileage);
    f["video_url"] = to_utf8(setting::video.get());
    f["keywords"] = to_utf8(c.vehicle.keywords) + " " + to_utf8(c.templ.keywords);
    return f;
}

int listing_site(const categorytree& tree, const std::string& category_id)
{
    // A non-numeric id becomes 0, and a child in any parent's set is enough.
    int id = std::atoi(category_id.c_str());
    for (const auto& [parent, children] : tree)
        if (children.count(id))
            return 100;
    return 0;
}

std::string report_path(const std::string& user, const ebay::item& it, const std::string& stock_number)
{
    std::string path = "/additem?username=" + url_encode(user) + "&url=" + url_encode(it.view_url) +
                       "&id=" + url_encode(it.item_id) + "&number=" + url_encode(stock_number);
    // Fees come out in the map's name order, each amount through money_text.
    for (const auto& [name, amount] : it.fees) {
        path += "&fee=" + url_encode(name) + ":" + money_text(amount);
    }
    return path;
}

bool is_stock_number(const std::string& reply)
{
    // Only trailing CR and LF are stripped. A reply made of line ends alone gives npos + 1, which
    // wraps to 0 and leaves an empty word, so it is refused. Blanks anywhere fail the character
    // test below.
    const std::string word = reply.substr(0, reply.find_last_not_of("\r\n") + 1);
    if (word.empty() || word.size() > 40)
        return false;
    for (unsigned char c : word)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.' && c != '/')
            return false;
    return true;
}

std::string stock_number_text(const ebay::item& it, bool incremental)
{
    if (incremental)
        return std::to_string(it.stock_number);
    // Example: "123456789" gives "6789"; ids of four characters or fewer are used whole.
    return it.item_id.size() > 4 ? it.item_id.substr(it.item_id.size() - 4) : it.item_id;
}

namespace {

void write_history_values(const std::string& key, const upload_copies& c)
{
    namespace h = history_record;
    const ebay::item& it = c.item;
    const wxArrayString files(it.picture_files.size(), it.picture_files.data());
    // The picture files are joined by ';', with a backslash escaping a ';' inside a name.
    h::images.set(key, wxJoin(files, ';', '\\'));
    h::make.set(key, c.vehicle.make);
    h::model.set(key, wxString::FromUTF8(c.vehicle.models_text()));
    h::years.set(key, c.vehicle.years_text());
    h::part.set(key, c.templ.title);
    // The part id and UUID are written only when set, so unset values leave those entries absent.
    if (c.templ.id != 0)
        h::part_id.set(key, c.templ.id);
    if (!it.uuid.empty())
        h::uuid.set(key, wxString::FromUTF8(it.uuid));
    // The item carries the description expanded into the template: the
    // record keeps the seller's text.
    write_listing_fields(key, it, {{listing_fields::description.name, wxString::FromUTF8(c.description)}});
}

}

bool outcome_not_known(const std::string& key)
{
    return history_record::outcome_unknown.get(key) != 0 && history_record::item_id.get(key).empty();
}

void complete_history_record(const std::string& key, const ebay::item& it, const std::string& stock_number)
{
    // One rewrite of the settings file for all of them.
    platform::reg_batch batch;
    history_record::item_id.set(key, wxString::FromUTF8(it.item_id));
    history_record::url.set(key, wxString::FromUTF8(it.view_url));
    history_record::stock_number.set(key, wxString::FromUTF8(stock_number));
    // Cleared together with the id, so outcome_not_known turns false for this record.
    history_record::outcome_unknown.set(key, 0);
    write_listing_fields(key, it, {});
    batch.commit();
}

namespace {

// The history's writes that choose among its records (a new record's key
// and the pruning, the earlier tries of a listing completed): one at a time,
// each through the lock of the one writer.
class history_writer {
public:
    // The key is the larger of now and one past the highest numeric record name. Example: now 1000
    // with records 998 and 1000 gives key 1001.
    std::string write(std::int64_t now, const upload_copies& c,
                      const std::function<void(const std::string& key)>& claim)
    {
        // The record's values and the pruning rewrite the settings file once.
        platform::reg_batch batch;
        // Never earlier than a record already there: a key freed by the pruning
        // below is not taken again, so the newest record always sorts last.
        std::int64_t second = now;
        for (const std::string& name : history_record::ids()) {
            char* end = nullptr;
            long long n = std::strtoll(name.c_str(), &end, 10);
            // end must reach the terminator, so only names made entirely of digits count; names
            // like "12a" are ignored.
            if (end && *end == '\0' && !name.empty() && n >= second)
                second = n + 1;
        }
        const std::string key = history_record::key_of(std::to_string(second));
        if (claim)
            claim(key);
        write_history_values(key, c);

        // The list is re-read after the write, so the new record counts toward the ten. Protected
        // records are skipped without using up the excess, so more than ten can stay. Example:
        // twelve records with the oldest protected removes the second and third.
        std::vector<std::string> keys = history_record::ids();
        std::sort(keys.begin(), keys.end());
        size_t excess = keys.size() > 10 ? keys.size() - 10 : 0;
        for (size_t i = 0; i < keys.size() && excess > 0; ++i) {
            const std::string record = history_record::key_of(keys[i]);
            if (running_uploads::writes_record(record) || outcome_not_known(record))
                continue;
            history_record::remove(keys[i]);
            --excess;
        }
        batch.commit();
        return key;
    }

    void complete_earlier_tries(const std::string& key, const ebay::item& it, const std::string& stock_number)
    {
        namespace h = history_record;
        const wxString uuid = wxString::FromUTF8(it.uuid);
        for (const std::string& id : h::ids()) {
            const std::string other = h::key_of(id);
            // A try still running settles its own record.
            if (other == key || h::uuid.get(other) != uuid || !h::item_id.get(other).empty() ||
                running_uploads::writes_record(other))
                continue;
            complete_history_record(other, it, stock_number);
        }
    }
};

guarded<history_writer>& history_writes()
{
    // Created on first use and never deleted, so no static destructor ever runs for it.
    static auto* writer = new guarded<history_writer>;
    return *writer;
}

}

std::string write_history_record(std::int64_t now, const upload_copies& c,
                                 const std::function<void(const std::string& key)>& claim)
{
    return history_writes().locked()->write(now, c, claim);
}

void complete_earlier_tries(const std::string& key, const ebay::item& it, const std::string& stock_number)
{
    // The check runs before the lock is taken, so an item without a UUID or item id never waits
    // for it.
    if (it.uuid.empty() || it.item_id.empty())
        return;
    history_writes().locked()->complete_earlier_tries(key, it, stock_number);
}

std::string changes_not_on_ebay(const ebay::item& sent, const ebay::item& listed)
{
    if (listed.view_url.empty())
        return " Whether the changes made since that try reached eBay is not known: compare the item on eBay.";
    std::vector<std::string> kept;
    if (listed.title != sent.title)
        kept.push_back("title \"" + listed.title + "\"");
    // A zero start price on eBay is reported as "fixed price" rather than as an amount.
    if (listed.start_price != sent.start_price)
        kept.push_back(listed.start_price.zero() ? "fixed price" : "start price " + money_shown(listed.start_price));
    if (listed.price != sent.price)
        kept.push_back("price " + money_shown(listed.price));
    if (listed.condition_id != sent.condition_id)
        kept.push_back("condition");
    if (listed.sku != sent.sku)
        kept.push_back("SKU \"" + listed.sku + "\"");
    if (kept.empty())
        return {};
    std::string values;
    for (size_t i = 0; i < kept.size(); ++i)
        values += (i == 0 ? "" : i + 1 == kept.size() ? " and " : ", ") + kept[i];
    return " eBay keeps that try's " + values + ": the changes made since did not reach eBay; revise the item there "
           "to make them.";
}

refusal classify_refusal(const ebay::error& e)
{
    // The order of the checks decides: an error carrying both a compatibility code and the
    // category code sorts as compatibility.
    if (e.has(21916724) || e.has(21917122))
        return refusal::compatibility;
    if (e.has(87))
        return refusal::category;
    return refusal::other;
}
