/*
 * Reads the server's donor-vehicle list into records kept by bike name, keeps the ignore-list
 * setting, and finds a record's vehicle among the models. Each record's fields are all read and
 * range-checked into locals first, so a bad value throws while the stored record stays unchanged.
 */
#include "app/recentbikes.h"

#include "controls/tilelayout.h"
#include "core/textutil.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

using json = nlohmann::json;

// A record lacking any of these is skipped without error; video_url is not among them and is
// optional.
const char* const required_fields[] = {"bike_name",  "make", "model",          "submodel",      "first_year",
                                       "last_year",  "year", "purchase_price", "title_mileage", "speedo_mileage"};

bool complete(const json& record)
{
    if (!record.is_object())
        return false;
    return std::all_of(std::begin(required_fields), std::end(required_fields),
                       [&](const char* field) { return record.contains(field); });
}

// The field as the JSON reader converts it to T. A fraction is cut off, so
// one whose whole part T cannot hold is refused here (the conversion would
// be undefined).
template <class T>
T whole_number(const json& record, const char* field)
{
    const json& value = record.at(field);
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The bounds are open at min-1 and max+1, so any fraction that truncates into range
        // passes. For uint32, -0.5 and 4294967295.9 pass (giving 0 and 4294967295), while -1.0
        // fails; the negated test also refuses NaN.
        if (!(d > double(std::numeric_limits<T>::min()) - 1 && d < double(std::numeric_limits<T>::max()) + 1))
            throw std::runtime_error(std::string("The recent vehicle's \"") + field + "\" is out of range.");
    }
    return value.get<T>();
}

std::uint32_t number(const json& record, const char* field)
{
    return whole_number<std::uint32_t>(record, field);
}

// An amount in dollars: a whole number as number() reads it, or a fraction
// (what the server keeps of a price sent with its cents) to the nearest cent.
money amount(const json& record, const char* field)
{
    const json& value = record.at(field);
    // A whole number is taken as dollars and turned into cents in 64 bits, so 4294967295 dollars
    // gives 429496729500 cents without overflow.
    if (!value.is_number_float())
        return money::from_cents(std::int64_t(number(record, field)) * 100);
    const double dollars = value.get<double>();
    // Fractions from 0 up to just below 2^32 pass, so 12.5 gives 12.50 dollars; a negative
    // fraction such as -0.5 is refused here.
    if (!(dollars >= 0 && dollars < double(std::numeric_limits<std::uint32_t>::max()) + 1))
        throw std::runtime_error(std::string("The recent vehicle's \"") + field + "\" is out of range.");
    return money::from_dollars(dollars).value();
}

// A year: 0 (not set) or a model year; anything else is refused.
int year_of(const json& record, const char* field)
{
    const std::int64_t y = whole_number<std::int64_t>(record, field);
    // Read as 64-bit so that a value such as 4294967296 is compared as itself, not narrowed first;
    // only values from 0 to last_model_year that is_model_year accepts reach the cast.
    if (y < 0 || y > last_model_year || !is_model_year(static_cast<int>(y)))
        throw std::runtime_error(std::string("The recent vehicle's \"") + field + "\" is not a model year.");
    return static_cast<int>(y);
}

wxString text(const json& record, const char* field)
{
    return from_utf8(record.at(field).get<std::string>());
}

}

std::set<wxString> apply_recent_reply(const nlohmann::json& reply, const wxArrayString& hidden,
                                      std::map<std::string, recentbike>& records)
{
    if (!reply.is_array())
        throw std::runtime_error("The list of recent vehicles is not a JSON array.");
    std::set<wxString> shown;
    for (const json& record : reply) {
        if (!complete(record))
            continue;
        const std::string name = record.at("bike_name").get<std::string>();
        const wxString wide_name = from_utf8(name);
        // A hidden name leaves any record already kept under that name untouched.
        if (hidden.Index(wide_name, true) != wxNOT_FOUND)
            continue;
        // Everything is read before the record changes, so a field of the
        // wrong kind leaves the kept record as it was.
        const wxString make = text(record, "make");
        const std::uint32_t title_mileage = number(record, "title_mileage");
        const std::uint32_t speedo_mileage = number(record, "speedo_mileage");
        std::optional<std::string> video;
        if (record.contains("video_url") && !record.at("video_url").is_null())
            video = record.at("video_url").get<std::string>();
        const money purchase_price = amount(record, "purchase_price");
        const std::uint32_t year = year_of(record, "year");
        modelrange range;
        range.name = text(record, "model");
        range.submodel = text(record, "submodel");
        range.firstyear = year_of(record, "first_year");
        range.lastyear = year_of(record, "last_year");

        // Creates the record the first time a name is seen; a later record of the same name
        // overwrites every field read here, but video_url only when it is given.
        recentbike& bike = records[name];
        bike.vehicle.make = make;
        bike.title_mileage = title_mileage;
        bike.speedo_mileage = speedo_mileage;
        if (video)
            bike.video_url = *video;
        bike.purchase_price = purchase_price;
        bike.year = year;
        bike.vehicle.ranges.assign(1, range);
        shown.insert(wide_name);
    }
    return shown;
}

wxArrayString split_ignore_list(const wxString& setting)
{
    return wxSplit(setting, '\n', '\\');
}

wxString add_ignored_name(const wxString& setting, const wxString& name)
{
    wxArrayString names = split_ignore_list(setting);
    names.Add(name);
    std::vector<wxString> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end(), tile_label_less);
    // Sorting first puts equal names side by side so unique can drop them; adding a name already
    // listed leaves one copy.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    wxArrayString joined;
    for (const auto& n : sorted)
        joined.Add(n);
    return wxJoin(joined, '\n', '\\');
}

const model* find_recent_model(const std::vector<model>& models, const recentbike& record)
{
    if (record.vehicle.ranges.empty())
        return nullptr;
    const modelrange& want = record.vehicle.ranges.front();
    for (const auto& m : models) {
        // Models without ranges are skipped, so front() is never taken on an empty vector; the
        // first model that matches wins.
        if (m.make != record.vehicle.make || m.ranges.empty())
            continue;
        const modelrange& r = m.ranges.front();
        if (r.name == want.name && r.submodel == want.submodel && r.firstyear == want.firstyear &&
            r.lastyear == want.lastyear)
            return &m;
    }
    return nullptr;
}
