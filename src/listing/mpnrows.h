#pragma once
// The check rows of the conditions page's middle column, worked out without a
// window, and how the ticked rows turn into the listing's item specifics.
//
// Each row records what it stands for (a member's part number, a specific, a
// maker's suggestion, its retail price, the assembly row or a remembered part
// number), and the page keeps that record with the row's check box. Reading
// the ticks back therefore never depends on walking the rows a second time:
// a tick always maps to its own row, also where the page left a row out (a
// repeated specific or retail price).
#include "core/mpnentry.h"
#include "core/specific.h"

#include <nlohmann/json.hpp>
#include <wx/arrstr.h>
#include <wx/string.h>

#include <map>
#include <set>
#include <vector>

struct mpnrow {
    enum class kind {
        variation,           // a member's part number (mpnentry variation)
        member_specific,     // a specific of a member's entry
        suggested,           // a part number the maker's server suggests
        retail_price,        // the retail price of a suggestion
        template_specific,   // a specific of the part template
        assembly,            // "Assembly: Yes"
        remembered,          // "MPN: " and a part number chosen earlier
    };
    kind what = kind::remembered;
    wxString label;
    wxString number;        // variation, suggested, remembered: the part number
    wxString old_number;    // variation: the number it replaces
    wxString name;          // variation: its name; suggested: the maker's name; specifics: the name
    wxString value;         // specifics: the value; retail price: the price text
    wxString url;           // variation: its reference address
    bool ticked = false;    // ticked when the page is built
};

struct mpnrowplan {
    std::vector<mpnrow> rows;
    size_t member_end = 0;       // rows [0, member_end) come from the members' entries
    size_t maker_begin = 0;      // rows [maker_begin, maker_end) from the maker's suggestions
    size_t maker_end = 0;
    bool assembly = false;       // an entry (or the template) marks the part as an assembly
    bool several = false;        // at least two part-number rows (members' and maker's)
    wxString picture;            // the first entry picture address that is not empty
};

// "Brand: Honda".
wxString specific_text(const specific& s);
// "MPN - Left: 45150-MEE-013"; with 33 or more characters (UTF-16 code units)
// of name and number together, a line break takes the blank's place.
wxString variation_text(const mpnvariation& v);

// A ';' list of part numbers with '\' before a ';' inside a number, and back.
// Empty numbers are dropped when splitting.
wxArrayString split_numbers(const wxString& text);
wxString join_numbers(const std::set<wxString>& numbers);

// The suggestion reply the page can use: the elements with text members
// "number" and "name"; "retail_price" kept only when it is a text that is not
// empty. Anything else (not JSON, not an array, other elements) is left out.
nlohmann::json clean_suggestions(const nlohmann::json& reply);

// The rows in the page's order: for each entry its variations, then its
// specifics not shown before; the maker's suggestions, each followed by its
// retail price row unless that pair was shown before; the template's specifics
// not shown before ("Assembly" only marks the part as an assembly); the
// assembly row when the part is an assembly and there are several part-number
// rows; an "MPN: " row for each remembered part number no row above took.
//
// specifics is what an earlier visit chose (name to value). The remembered
// part numbers are its "Manufacturer Part Number" (removed); a part number
// row is ticked when its number (or a variation's old number) is remembered,
// a specific or retail price row when specifics holds its name (one row per
// name: the row with the same value when there is one, else the first), the
// assembly row when it holds "Assembly"; what ticked a row is removed. "Manufacturer Part Name" goes when each of its
// comma-separated names belongs to a row ticked that way.
mpnrowplan plan_mpn_rows(const std::vector<mpnentry>& entries, const nlohmann::json& suggestions,
                         const std::vector<specific>& template_specifics,
                         std::map<wxString, wxString>& specifics);

// One typed row of the specifics grid.
struct gridrow {
    wxString name;
    wxString value;
};

// Writes the ticked rows and the typed rows into specifics and returns the
// chosen part numbers:
// - a ticked variation adds its number (and its old number, kept apart), a
//   suggestion its number; either appends its name (a suggestion: its number)
//   to "Manufacturer Part Name", comma-separated, while the value stays under
//   65 characters;
// - ticked specifics set their name to their value, the retail price row
//   "Retail Price", the assembly row "Assembly" = "Yes"; a remembered row adds
//   its number;
// - every grid row with a name and a value sets it ("Manufacturer Part
//   Number" rows also add the value to the chosen numbers);
// - "Manufacturer Part Number" becomes the chosen and old numbers joined with
//   ';'; from 66 characters on, only the chosen numbers, with the old ones in
//   "Compatible MPN".
std::set<wxString> collect_choices(const std::vector<mpnrow>& rows, const std::vector<bool>& ticked,
                                   const std::vector<gridrow>& grid, std::map<wxString, wxString>& specifics);

#include <wx/clntdata.h>

// The row a check box of the page stands for, kept as the box's client object.
struct mpnrowdata : public wxClientData {
    explicit mpnrowdata(mpnrow r) : row(std::move(r)) {}
    mpnrow row;
};
