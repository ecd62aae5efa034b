#pragma once
// Which part templates the parts page lists, and its group buttons. Plain
// functions over the templates, without a window.
#include "core/part.h"
#include "core/settingkeys.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>
#include <map>
#include <set>
#include <vector>

// Bits of the "Show" setting that concern part templates.
inline constexpr int show_builtin_parts = 0x01;
inline constexpr int show_custom_parts = 0x02;
inline constexpr int show_hidden_parts = 0x04;
inline constexpr int show_variations = 0x200;

// Whether the "Show" mask lists the template: a hidden one needs the hidden
// bit, a visible built-in one the built-in bit, a visible custom one the
// custom bit.
bool shown_by_mask(const part& p, int show);

// The search words of a search text: lower-cased, split at blanks (a
// backslash before a blank keeps the blank in the word), empty items
// dropped.
std::set<wxString> search_words(const wxString& text);

// The template's own words (title and keywords, lower-cased, split at
// blanks), filled into p.words on first use.
const std::set<wxString>& template_words(part& p);

// True when every search word begins a word of the template.
bool matches_search(part& p, const std::set<wxString>& words);

// Titles that some template lists as one of its variations, each with the
// groups of the templates that list it.
std::map<wxString, std::set<wxString>> variation_parents(const std::vector<part>& parts);

// One filling of the parts list: what narrows it.
struct part_filter {
    wxString part_group;                 // empty: every group
    wxArrayString variation_titles;      // not empty: only these variations
    wxArrayString variation_groups;      // ... of one of these groups
    std::set<wxString> mpn_parts;        // part names of an MPN lookup; empty: no MPN
    wxString search;                     // search text as typed
    int show = setting::show.fallback;   // the "Show" mask
};

// The indexes of the templates the list shows, in their order. The first
// rule that applies decides:
// 1. a drill-down into variations lists only those titles, and only when
//    they share a group with the template drilled into;
// 2. without an MPN or search words, and unless the mask lists variations
//    as parts of their own, a variation is left to its parent when it shares
//    a group with it;
// 3. a chosen group lists the templates whose group field contains it
//    (ignoring case), and those of every group ("*");
// 4. an MPN lists the templates it names;
// 5. search words list the templates whose words they begin.
// Fills the search words of the templates it looks at.
std::vector<std::size_t> filter_parts(std::vector<part>& parts, const part_filter& filter);

// The names of the group buttons: every group of every template, sorted,
// without repeats; an empty group field and "*" give none.
std::vector<wxString> group_names(const std::vector<part>& parts);

// One button of the group row.
struct group_button_spec {
    wxString label;
    wxString group;        // what a click chooses; empty for "ALL"
    bool chosen = false;   // the chosen group's button (ignoring case); "ALL" when none is chosen
    bool of_templates = true;   // a group of the templates (its menu hides or deletes it)
};

// The group row: "ALL", then the group names. A chosen group that none of
// the templates has (a vehicle type kept from the vehicle pages) gets a
// button of its own among them, so that the row tells which group narrows
// the list and "ALL" is there to widen it. Empty when there is neither a
// group nor a chosen one.
std::vector<group_button_spec> group_row(const std::vector<part>& parts, const wxString& part_group);

// True when the group list of the field holds the name.
bool has_group(const wxString& group_field, const wxString& name);

// The group field without that name, joined again with "," (a comma inside
// a name escaped with a backslash).
wxString without_group(const wxString& group_field, const wxString& name);
