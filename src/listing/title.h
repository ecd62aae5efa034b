#pragma once
// The listing title: the words of the ticked tags, the vehicle, the part
// template's listing-title words and the ticked part numbers, re-cased by the
// "Title Caps" setting. With "Smart Titles" on, the vehicle words name every
// vehicle the part fits.
//
// Titles are UTF-8; every length here counts characters (code points), which
// is how eBay counts its 80-character limit.
#include "core/mpnentry.h"
#include "editors/fitment.h"

#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct model;
struct modelrange;
struct part;

// eBay's limit on a listing title, in characters.
constexpr std::size_t title_limit = 80;

// One word of a tag for the title or the description: the tag's title
// position (-2 not in the title, -1 first, 0 middle, 1 and up last) and its text.
using title_word = std::pair<int, wxString>;

// Characters (code points) of UTF-8 text.
std::size_t title_length(const std::string& utf8);
// The text cut to at most `limit` characters, never inside a character.
std::string cut_title(const std::string& utf8, std::size_t limit = title_limit);

// One entry of the part's MPN database, as the smart vehicle words need it:
// where it stands and every number of its variations (new and old).
struct mpn_vehicle_entry {
    wxString make;    // key as stored (lower case)
    wxString model;
    int year = 0;
    std::set<wxString> numbers;
};

struct title_input {
    std::vector<title_word> words;                     // one per ticked tag
    std::set<wxString> mpns;                           // ticked part numbers, in set order
    const std::map<wxString, wxString>* specifics = nullptr;   // "Assembly", "Manufacturer Part Number"
    const model* vehicle = nullptr;                    // required
    const modelrange* range = nullptr;                 // the chosen model line; null = none
    const part* item = nullptr;                        // required
    int smart_titles = 0;                              // the "Smart Titles" setting
    int title_caps = 0;                                // the "Title Caps" setting

    // Sources of the smart vehicle words, asked only when needed (may be empty):
    // the entries of the part's MPN database,
    std::function<std::vector<mpn_vehicle_entry>()> mpn_vehicles;
    // the member MPN entries of the chosen vehicle (copies),
    std::function<std::vector<mpnentry>()> member_entries;
    // and the maker's fitment lookup.
    std::function<std::set<fitmentrow>(const std::set<wxString>&)> fitment;
};

// Composes the title. It may come out longer than title_limit (the listing
// form cuts it); the part numbers are added only while the title stays below
// title_limit characters.
std::string compose_title(const title_input& in);

// The smart vehicle words alone (lower-case makes and models with their
// years), before the title's own dedup and re-casing; exposed for tests.
std::vector<wxString> smart_vehicle_words(const title_input& in);

// Re-cases every blank-separated word: 1 capitalises each word, 2 upper-cases
// it, any other value leaves the title as it is. A backslash before a blank
// keeps the blank inside a word; the spacing stays as it was.
std::string recase_title(const std::string& utf8, int title_caps);
