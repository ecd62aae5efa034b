/*
 * Derives years, texts and identity from model and modelrange records. Each range's years_text
 * feeds model::years_text, which feeds model::hash, and each_year feeds model::years.
 */
#include "core/model.h"

#include "core/identityhash.h"

#include <algorithm>

std::string modelrange::years_text() const
{
    if (firstyear == lastyear)
        return std::to_string(firstyear);
    return std::to_string(firstyear) + '-' + std::to_string(lastyear);
}

bool is_model_year(int year)
{
    return year == 0 || (year >= first_model_year && year <= last_model_year);
}

std::vector<int> modelrange::each_year() const
{
    std::vector<int> out;
    // The loop is clamped at both ends: a range 1890-1905 gives 1900 to 1905, and a range whose
    // first year is above its last gives none.
    for (int y = std::max(firstyear, first_model_year); y <= std::min(lastyear, last_model_year); ++y)
        out.push_back(y);
    return out;
}

std::set<int> model::years() const
{
    std::set<int> out;
    for (const auto& r : ranges)
        for (int y : r.each_year())
            out.insert(y);
    return out;
}

wxString model::years_text() const
{
    // Years texts hold only digits and '-', so no separator needs escaping.
    wxString out;
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (i)
            out += '/';
        out += wxString::FromAscii(ranges[i].years_text().c_str());
    }
    return out;
}

std::string model::models_text() const
{
    std::string out;
    for (const auto& r : ranges) {
        if (!out.empty())
            out += '/';
        out += r.name.utf8_string();
        if (!r.submodel.empty() && r.submodel != "--") {
            out += ' ';
            out += r.submodel.utf8_string();
        }
    }
    return out;
}

std::uint32_t model::hash() const
{
    // A sum of the parts' hashes, with builtin adding 1. save_edited_model finds the edited model
    // by this value, so a change to any of these parts changes which model matches.
    return identity_hash(make) + identity_hash(title) + identity_hash(years_text()) + (builtin ? 1u : 0u);
}

modelrange* model::range_at(range_index index)
{
    // The optional is tested before it is dereferenced.
    return index && *index < ranges.size() ? &ranges[*index] : nullptr;
}

const modelrange* model::range_at(range_index index) const
{
    return index && *index < ranges.size() ? &ranges[*index] : nullptr;
}
