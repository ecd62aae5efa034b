/*
 * Builds a listing title in UTF-8 from keyed words, vehicle words, the item's listing title and
 * part numbers, then recases it. In smart mode the vehicles come from the model's ranges, from
 * entries carrying the part's numbers and from a fitment query, merged into a
 * make-to-model-to-years map keyed in lower case. How many models a make has decides how its words
 * are written. Lengths are counted in code points, so multi-byte characters count once.
 */
#include "listing/title.h"

#include "core/model.h"
#include "core/part.h"
#include "core/textutil.h"
#include "listing/yeartexts.h"

#include <wx/arrstr.h>

#include <algorithm>
#include <limits>
#include <cwctype>

namespace {

using vehicle_map = std::map<wxString, std::map<wxString, std::set<int>>>;

// Keys are inclusive bounds; compose_title calls this for -1 (before the vehicle), 0 (before the
// listing title) and 1 upward (after it), so words keyed below -1 never appear.
void add_words(const std::vector<title_word>& words, int low, int high, std::string& title)
{
    for (const auto& w : words)
        if (w.first >= low && w.first <= high)
            append_word(to_utf8(w.second), title);
}

bool has_submodel(const wxString& submodel)
{
    // "--" counts as no submodel.
    return !submodel.empty() && submodel != "--";
}

// The chosen line written out: year, make, model name and submodel.
std::vector<wxString> line_words(const model& m, const modelrange& r)
{
    std::vector<wxString> out;
    // A first year of 0 leaves the year out.
    if (r.firstyear != 0)
        out.push_back(wxString::Format("%d", r.firstyear));
    out.push_back(m.make);
    out.push_back(r.name);
    if (has_submodel(r.submodel))
        out.push_back(r.submodel);
    return out;
}

void append_split(const wxString& name, std::vector<wxString>& out)
{
    for (const auto& w : wxSplit(name, ' ', '\\'))
        out.push_back(w);
}

// Only the exact value "Yes" (case-sensitive) marks an assembly; null specifics mean none.
bool is_assembly(const std::map<wxString, wxString>* specifics)
{
    if (!specifics)
        return false;
    auto it = specifics->find("Assembly");
    return it != specifics->end() && it->second == "Yes";
}

wxString specific_value(const std::map<wxString, wxString>* specifics, const char* name)
{
    if (!specifics)
        return {};
    auto it = specifics->find(name);
    return it == specifics->end() ? wxString() : it->second;
}

vehicle_map collect_vehicles(const title_input& in, bool assembly)
{
    vehicle_map vehicles;
    // Lower-cased keys let the same make and model from different sources merge their years.
    for (const auto& r : in.vehicle->ranges)
        for (int y : r.each_year())
            vehicles[in.vehicle->make.Lower()][r.name.Lower()].insert(y);

    if (!in.mpns.empty() && in.mpn_vehicles) {
        for (const auto& e : in.mpn_vehicles()) {
            if (e.model.empty())
                continue;
            bool found = false;
            bool missing = false;
            for (const auto& s : in.mpns) {
                if (e.numbers.count(s))
                    found = true;
                else
                    missing = true;
            }
            // An entry counts when it carries at least one of the part's numbers; for an assembly
            // it must carry every one. With numbers {A, B} and an entry holding only A, it counts
            // only when the part is not an assembly.
            if (found && (!missing || !assembly))
                vehicles[e.make.Lower()][e.model.Lower()].insert(e.year);
        }
    }

    // Looked up without adding the key to the specifics.
    const wxString mpn = specific_value(in.specifics, "Manufacturer Part Number");
    if (!mpn.empty() && in.fitment) {
        std::set<wxString> query;
        // For an assembly each part number is queried as "mpn;old_mpn" when a member variation
        // with an old number matches it in any case; otherwise as typed.
        if (assembly) {
            std::vector<mpnentry> entries;
            if (in.member_entries)
                entries = in.member_entries();
            for (const auto& s : in.mpns) {
                wxString t = s;
                for (const auto& entry : entries) {
                    for (const auto& v : entry.variations) {
                        if (!v.old_mpn.empty() && (v.mpn.Lower() == t.Lower() || v.old_mpn.Lower() == t.Lower())) {
                            t = v.mpn + ";" + v.old_mpn;
                            break;
                        }
                    }
                }
                query.insert(t);
            }
        } else {
            // A single part is queried by its Manufacturer Part Number specific alone.
            query.insert(mpn);
        }
        for (const auto& row : in.fitment(query))
            vehicles[from_utf8(row.make).Lower()][from_utf8(row.model).Lower()].insert(int(row.year));
    }
    return vehicles;
}

}

// Counts bytes that are not 10xxxxxx continuation bytes: "é" (C3 A9) counts as one.
std::size_t title_length(const std::string& utf8)
{
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// Cuts before the byte that starts character limit+1, so a multi-byte character is never split;
// "abcé" with limit 3 gives "abc".
std::string cut_title(const std::string& utf8, std::size_t limit)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            if (chars == limit)
                return utf8.substr(0, i);
            ++chars;
        }
    }
    return utf8;
}

std::vector<wxString> smart_vehicle_words(const title_input& in)
{
    const bool assembly = is_assembly(in.specifics);
    const vehicle_map vehicles = collect_vehicles(in, assembly);

    std::vector<wxString> words;
    // No vehicle found: the vehicle's title, else the chosen line, else nothing.
    if (vehicles.empty()) {
        if (!in.vehicle->title.empty())
            words.push_back(in.vehicle->title);
        else if (in.range)
            words = line_words(*in.vehicle, *in.range);
        return words;
    }
    // Makes come in map order; words come out lower-cased. Over 5 models: the make only; 3 to 5:
    // the make and every model name; 2: the make, then each model's year list and name; 1: a
    // contiguous run puts the year range before make and model, otherwise the year list goes after
    // them.
    for (const auto& [make, models] : vehicles) {
        if (models.size() > 5) {
            words.push_back(make);
        } else if (models.size() >= 3) {
            words.push_back(make);
            for (const auto& m : models)
                append_split(m.first, words);
        } else if (models.size() == 2) {
            words.push_back(make);
            for (const auto& [name, years] : models) {
                words.push_back(from_utf8(year_list_text(years)));
                append_split(name, words);
            }
        } else {
            const auto& [name, years] = *models.begin();
            if (contiguous_years(years)) {
                words.push_back(from_utf8(year_range_text(years)));
                words.push_back(make);
                append_split(name, words);
            } else {
                words.push_back(make);
                append_split(name, words);
                words.push_back(from_utf8(year_list_text(years)));
            }
        }
    }
    return words;
}

std::string recase_title(const std::string& utf8, int title_caps)
{
    // 1 capitalises each word's first letter and lowers the rest, 2 uppercases everything; any
    // other value returns the text unchanged.
    if (title_caps != 1 && title_caps != 2)
        return utf8;
    wxArrayString words = wxSplit(from_utf8(utf8), ' ', '\\');
    for (auto& w : words) {
        wxString out;
        out.reserve(w.length());
        bool first = true;
        for (wxUniChar c : w) {
            const wint_t ch = static_cast<wint_t>(c.GetValue());
            const bool upper = title_caps == 2 || first;
            out += wxUniChar(static_cast<wxUint32>(upper ? std::towupper(ch) : std::towlower(ch)));
            first = false;
        }
        w = out;
    }
    return to_utf8(wxJoin(words, ' ', '\\'));
}

std::string compose_title(const title_input& in)
{
    std::vector<title_word> words = in.words;
    // Ties in key are ordered by text, so equal keys give the same title whatever order the words
    // arrive in.
    std::stable_sort(words.begin(), words.end(), [](const title_word& a, const title_word& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return a.second.compare(b.second) < 0;
    });

    std::string title;
    add_words(words, -1, -1, title);

    if (in.smart_titles != 0) {
        std::vector<wxString> vehicle_words = smart_vehicle_words(in);
        for (std::size_t i = 0; i < vehicle_words.size(); ++i) {
            // Only the first occurrence of a word is appended, so year texts or model words
            // repeated across models appear once.
            if (std::find(vehicle_words.begin(), vehicle_words.begin() + i, vehicle_words[i])
                == vehicle_words.begin() + i)
                append_word(to_utf8(vehicle_words[i]), title);
        }
    } else if (in.range && in.vehicle->title.empty()) {
        for (const auto& w : line_words(*in.vehicle, *in.range))
            append_word(to_utf8(w), title);
    } else {
        append_word(to_utf8(in.vehicle->title), title);
    }

    add_words(words, 0, 0, title);
    append_word(to_utf8(in.item->listing_title), title);
    add_words(words, 1, std::numeric_limits<int>::max(), title);

    for (const auto& s : in.mpns) {
        const std::string number = to_utf8(s);
        // Each number goes in only if, with one blank, the title stays below title_limit; a number
        // too long is skipped while later shorter ones may still fit. Lengths are measured before
        // recasing.
        if (title_length(title) + 1 + title_length(number) < title_limit)
            append_word(number, title);
    }
    return recase_title(title, in.title_caps);
}
