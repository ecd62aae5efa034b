/*
 * Builds the rows of the MPN page from the member entries, the maker's suggestions and the
 * template's specifics, and turns the ticked rows back into item specifics. plan_mpn_rows consumes
 * earlier choices: numbers and specifics that tick a row are erased from `specifics`, and
 * collect_choices writes the ticked rows into the map again. Several numbers share one
 * "Manufacturer Part Number" value, joined with ';' and backslash escapes by join_numbers and read
 * back by split_numbers.
 */
#include "listing/mpnrows.h"

#include <wx/arrstr.h>

#include <algorithm>
#include <utility>

namespace {

const wxString mpn_key = "Manufacturer Part Number";
const wxString name_key = "Manufacturer Part Name";

// Length in UTF-16 code units, as the row texts are measured.
size_t utf16_length(const wxString& text)
{
    // A character above 0xFFFF counts as two, as it takes a surrogate pair.
    size_t n = 0;
    for (wxUniChar c : text)
        n += c.GetValue() > 0xFFFF ? 2 : 1;
    return n;
}

// Removes only the first equal value, so a number remembered twice can tick two rows.
bool take(std::vector<wxString>& list, const wxString& value)
{
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// Takes specifics[name] away; true when it was there.
bool take(std::map<wxString, wxString>& specifics, const wxString& name)
{
    return specifics.erase(name) > 0;
}

}

wxString specific_text(const specific& s)
{
    return s.name + ": " + s.value;
}

wxString variation_text(const mpnvariation& v)
{
    // Example: variation "Left" (4) and a 28-unit number total 32 and share the line; one more
    // unit puts the number on a line of its own.
    const bool one_line = utf16_length(v.variation) + utf16_length(v.mpn) <= 32;
    return "MPN - " + v.variation + (one_line ? ": " : ":\n") + v.mpn;
}

wxArrayString split_numbers(const wxString& text)
{
    wxArrayString out;
    // A ';' escaped with a backslash stays inside the number; empty pieces, as from "A;;B", are
    // dropped.
    for (const wxString& n : wxSplit(text, ';', '\\'))
        if (!n.empty())
            out.Add(n);
    return out;
}

wxString join_numbers(const std::set<wxString>& numbers)
{
    // The set yields the numbers sorted and without duplicates.
    wxArrayString list;
    for (const wxString& n : numbers)
        list.Add(n);
    return wxJoin(list, ';', '\\');
}

nlohmann::json clean_suggestions(const nlohmann::json& reply)
{
    nlohmann::json out = nlohmann::json::array();
    // Anything but an array gives an empty list; entries lacking a string "number" and "name" are
    // skipped, and a missing, empty or non-string "retail_price" is not kept.
    if (!reply.is_array())
        return out;
    for (const nlohmann::json& e : reply) {
        if (!e.is_object())
            continue;
        auto number = e.find("number");
        auto name = e.find("name");
        if (number == e.end() || name == e.end() || !number->is_string() || !name->is_string())
            continue;
        nlohmann::json kept = {{"number", *number}, {"name", *name}};
        auto price = e.find("retail_price");
        if (price != e.end() && price->is_string() && !price->get_ref<const std::string&>().empty())
            kept["retail_price"] = *price;
        out.push_back(std::move(kept));
    }
    return out;
}

mpnrowplan plan_mpn_rows(const std::vector<mpnentry>& entries, const nlohmann::json& suggestions,
                         const std::vector<specific>& template_specifics,
                         std::map<wxString, wxString>& specifics)
{
    mpnrowplan plan;
    std::vector<wxString> remembered;
    // The stored numbers leave the map; each that ticks a row is taken from `remembered`, and
    // those still left become remembered rows at the end.
    if (auto it = specifics.find(mpn_key); it != specifics.end()) {
        for (const wxString& n : split_numbers(it->second))
            remembered.push_back(n);
        specifics.erase(it);
    }

    // `seen` keeps one row per name and value across member specifics, retail prices and template
    // specifics; number rows are never merged.
    std::set<std::pair<wxString, wxString>> seen;
    std::set<wxString> ticked_names;   // names (suggestions: numbers) of rows ticked again
    size_t number_rows = 0;

    auto add_specific = [&](mpnrow::kind what, const wxString& name, const wxString& value) {
        if (!seen.insert({name, value}).second)
            return;
        mpnrow row;
        row.what = what;
        row.label = specific_text({name, value, 0});
        row.name = name;
        row.value = value;
        plan.rows.push_back(std::move(row));
    };

    for (const mpnentry& entry : entries) {
        // The first entry with a picture gives the plan's picture; any entry marked as an assembly
        // sets the flag.
        if (plan.picture.empty() && !entry.image.empty())
            plan.picture = entry.image;
        plan.assembly = plan.assembly || entry.assembly;
        for (const mpnvariation& v : entry.variations) {
            mpnrow row;
            row.what = mpnrow::kind::variation;
            row.label = variation_text(v);
            row.number = v.mpn;
            row.old_number = v.old_mpn;
            row.name = v.variation;
            row.url = v.url;
            // Both numbers of a variation are taken: the old one was chosen
            // with it, never on its own.
            const bool by_number = take(remembered, v.mpn);
            const bool by_old_number = !v.old_mpn.empty() && take(remembered, v.old_mpn);
            row.ticked = by_number || by_old_number;
            if (row.ticked)
                ticked_names.insert(v.variation);
            plan.rows.push_back(std::move(row));
            ++number_rows;
        }
        for (const specific& s : entry.specifics)
            add_specific(mpnrow::kind::member_specific, s.name, s.value);
    }
    // Member rows span [0, member_end); suggestions and their price rows span [maker_begin,
    // maker_end), starting where the member rows end.
    plan.member_end = plan.rows.size();

    plan.maker_begin = plan.rows.size();
    for (const nlohmann::json& e : clean_suggestions(suggestions)) {
        mpnrow row;
        row.what = mpnrow::kind::suggested;
        row.number = wxString::FromUTF8(e.at("number").get<std::string>());
        row.name = wxString::FromUTF8(e.at("name").get<std::string>());
        row.label = "MPN - " + row.name + ": " + row.number;
        row.ticked = take(remembered, row.number);
        if (row.ticked)
            ticked_names.insert(row.number);
        plan.rows.push_back(std::move(row));
        ++number_rows;
        if (auto price = e.find("retail_price"); price != e.end())
            add_specific(mpnrow::kind::retail_price, "Retail Price", wxString::FromUTF8(price->get<std::string>()));
    }
    plan.maker_end = plan.rows.size();

    // The stored names are dropped only when every one of them belongs to a row ticked again,
    // since collect_choices rebuilds them from the ticked rows; otherwise the stored value stays.
    if (auto it = specifics.find(name_key); it != specifics.end()) {
        const wxArrayString names = wxSplit(it->second, ',', 0);
        if (std::all_of(names.begin(), names.end(), [&](const wxString& n) { return ticked_names.count(n) > 0; }))
            specifics.erase(it);
    }

    for (const specific& s : template_specifics) {
        // An "Assembly" template specific adds no row of its own; it only allows the assembly row
        // below.
        if (s.name == "Assembly") {
            plan.assembly = true;
            continue;
        }
        add_specific(mpnrow::kind::template_specific, s.name, s.value);
    }

    // An earlier choice of a specific ticks one row of its name: the row with
    // the same value when the page has one, else the first row of the name.
    std::set<wxString> taken;
    auto is_specific = [](const mpnrow& r) {
        return r.what == mpnrow::kind::member_specific || r.what == mpnrow::kind::retail_price ||
               r.what == mpnrow::kind::template_specific;
    };
    // Example: with "Side: Right" stored and rows "Side: Left" then "Side: Right", the exact pass
    // ticks Right; with "Side: Front" stored, the second pass ticks the first row, Left. Each name
    // ticks at most one row.
    for (bool exact : {true, false}) {
        for (mpnrow& r : plan.rows) {
            if (!is_specific(r) || taken.count(r.name))
                continue;
            auto it = specifics.find(r.name);
            if (it != specifics.end() && (!exact || it->second == r.value)) {
                r.ticked = true;
                taken.insert(r.name);
            }
        }
    }
    for (const wxString& name : taken)
        specifics.erase(name);

    // The assembly row appears only when there are at least two number rows, variations and
    // suggestions counted together.
    plan.several = number_rows >= 2;
    if (plan.assembly && plan.several) {
        mpnrow row;
        row.what = mpnrow::kind::assembly;
        row.label = "Assembly: Yes";
        // Ticked when "Assembly" was stored, whatever its value; the entry leaves the map.
        row.ticked = take(specifics, "Assembly");
        plan.rows.push_back(std::move(row));
    }

    // Numbers that matched no row are kept as ticked rows, so collecting again does not lose them.
    for (const wxString& n : remembered) {
        mpnrow row;
        row.what = mpnrow::kind::remembered;
        row.label = "MPN: " + n;
        row.number = n;
        row.ticked = true;
        plan.rows.push_back(std::move(row));
    }
    return plan;
}

std::set<wxString> collect_choices(const std::vector<mpnrow>& rows, const std::vector<bool>& ticked,
                                   const std::vector<gridrow>& grid, std::map<wxString, wxString>& specifics)
{
    std::set<wxString> chosen;
    std::set<wxString> old_numbers;
    auto choose = [&](std::set<wxString>& into, const wxString& number) {
        if (!number.empty())
            into.insert(number);
    };
    auto append_name = [&](const wxString& name) {
        if (name.empty())
            return;
        auto it = specifics.find(name_key);
        const wxString current = it == specifics.end() ? wxString() : it->second;
        // Example: a stored value of 50 characters and a 14-character name make 65, so this name
        // is left out; a shorter later name may still fit.
        if (name.length() + current.length() + 1 >= 65)
            return;
        specifics[name_key] = current.empty() ? name : current + "," + name;
    };

    // rows and ticked are read side by side, up to the shorter of the two.
    for (size_t i = 0; i < rows.size() && i < ticked.size(); ++i) {
        if (!ticked[i])
            continue;
        const mpnrow& row = rows[i];
        switch (row.what) {
        case mpnrow::kind::variation:
            choose(chosen, row.number);
            choose(old_numbers, row.old_number);
            append_name(row.name);
            break;
        case mpnrow::kind::suggested:
            choose(chosen, row.number);
            // A suggestion is named by its number, as plan_mpn_rows recorded it among the names
            // ticked again.
            append_name(row.number);
            break;
        case mpnrow::kind::member_specific:
        case mpnrow::kind::template_specific:
            specifics[row.name] = row.value;
            break;
        case mpnrow::kind::retail_price:
            specifics["Retail Price"] = row.value;
            break;
        case mpnrow::kind::assembly:
            specifics["Assembly"] = "Yes";
            break;
        case mpnrow::kind::remembered:
            choose(chosen, row.number);
            break;
        }
    }

    // Grid rows with a name and a value overwrite specifics from the ticked rows; a grid MPN joins
    // the chosen numbers, and its raw value is replaced by the joined one below.
    for (const gridrow& g : grid) {
        if (g.name.empty() || g.value.empty())
            continue;
        specifics[g.name] = g.value;
        if (g.name == mpn_key)
            chosen.insert(g.value);
    }

    std::set<wxString> all = chosen;
    all.insert(old_numbers.begin(), old_numbers.end());
    const wxString joined = join_numbers(all);
    // When the chosen and old numbers joined reach 66 characters, the old numbers move to
    // "Compatible MPN", which is then written even when empty; the result never includes old
    // numbers.
    if (joined.length() >= 66) {
        specifics[mpn_key] = join_numbers(chosen);
        specifics["Compatible MPN"] = join_numbers(old_numbers);
    } else {
        specifics[mpn_key] = joined;
    }
    return chosen;
}
