/*
 * Decides which part templates the parts page lists and which group buttons it offers.
 * filter_parts checks each part first against a variation drill-down or the hiding of variations
 * under their parents, then against the chosen group, the MPN's part names and the search words.
 * It returns the indexes of the parts that pass, in list order. Search words match as prefixes of
 * a part's title and keyword words, which are cached in the part on first use. The other helpers
 * read and edit comma-separated group fields.
 */
#include "app/partfilter.h"

#include "core/textutil.h"

#include <algorithm>

namespace {

// Lowercases the text, splits it on spaces with no escape character and keeps the non-empty
// pieces.
void add_words(const wxString& text, std::set<wxString>& words)
{
    for (const wxString& w : wxSplit(text.Lower(), ' ', '\0'))
        if (!w.empty())
            words.insert(w);
}

bool shares_group(const wxArrayString& groups, const std::set<wxString>& others)
{
    return std::any_of(groups.begin(), groups.end(), [&](const wxString& g) { return others.count(g) != 0; });
}

}

// A hidden part shows only under show_hidden_parts, whatever its origin. A visible part needs the
// builtin or custom bit that matches it. A hidden custom part is not shown under show_custom_parts
// alone.
bool shown_by_mask(const part& p, int show)
{
    if (p.hidden)
        return (show & show_hidden_parts) != 0;
    return (show & (p.builtin ? show_builtin_parts : show_custom_parts)) != 0;
}

std::set<wxString> search_words(const wxString& text)
{
    std::set<wxString> words;
    // A backslash before a space keeps that space inside the search word.
    for (const wxString& w : wxSplit(text.Lower(), ' ', '\\'))
        if (!w.empty())
            words.insert(w);
    return words;
}

const std::set<wxString>& template_words(part& p)
{
    // The cache is filled only while it is empty, so a part with no words rebuilds it on each
    // call.
    if (p.words.empty()) {
        add_words(p.title, p.words);
        add_words(p.keywords, p.words);
    }
    return p.words;
}

// Every search word must begin some word of the part; an empty word set always matches. With own
// words {"brake", "caliper"}, "cal" finds "caliper" and passes, while "cab" also lands on
// "caliper" and fails.
bool matches_search(part& p, const std::set<wxString>& words)
{
    const std::set<wxString>& own = template_words(p);
    for (const wxString& w : words) {
        // The words that begin with w sort from w on.
        auto it = own.lower_bound(w);
        if (it == own.end() || !it->StartsWith(w))
            return false;
    }
    return true;
}

// Maps each title named in any part's variations list to the union of the groups of all parts
// naming it.
std::map<wxString, std::set<wxString>> variation_parents(const std::vector<part>& parts)
{
    std::map<wxString, std::set<wxString>> parents;
    for (const part& p : parts) {
        if (p.variations.empty())
            continue;
        const wxArrayString groups = p.get_groups();
        for (const wxString& title : split_list(p.variations))
            parents[title].insert(groups.begin(), groups.end());
    }
    return parents;
}

std::vector<std::size_t> filter_parts(std::vector<part>& parts, const part_filter& filter)
{
    std::map<wxString, std::set<wxString>> parents;
    // Parent groups are gathered only when variations are not shown, so an empty map later means
    // variations stay listed.
    if ((filter.show & show_variations) == 0)
        parents = variation_parents(parts);
    const std::set<wxString> words = search_words(filter.search);
    const std::set<wxString> drill_titles(filter.variation_titles.begin(), filter.variation_titles.end());
    const std::set<wxString> drill_groups(filter.variation_groups.begin(), filter.variation_groups.end());
    const wxString chosen_group = filter.part_group.Lower();

    std::vector<std::size_t> shown;
    shown.reserve(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        part& p = parts[i];
        // A drill-down keeps only the drilled titles that share a group with the drill groups.
        // Without one, and with no MPN or search, a part is hidden when a parent naming it as a
        // variation shares one of its groups.
        if (!drill_titles.empty()) {
            if (!drill_titles.count(p.title) || !shares_group(p.get_groups(), drill_groups))
                continue;
        } else if (filter.mpn_parts.empty() && words.empty() && !parents.empty()) {
            auto parent = parents.find(p.title);
            if (parent != parents.end() && shares_group(p.get_groups(), parent->second))
                continue;
        }
        // Groups match case-insensitively as a substring of the whole field, so "brakes" passes
        // the field "Front Brakes,Engine". A "*" group passes every chosen group.
        if (!chosen_group.empty() && p.group != "*" && !p.group.Lower().Contains(chosen_group))
            continue;
        if (!filter.mpn_parts.empty() && !filter.mpn_parts.count(p.title))
            continue;
        if (!words.empty() && !matches_search(p, words))
            continue;
        shown.push_back(i);
    }
    return shown;
}

// Sorted, distinct, non-empty group names, skipping parts whose group field is empty or "*".
std::vector<wxString> group_names(const std::vector<part>& parts)
{
    std::set<wxString> names;
    for (const part& p : parts) {
        if (p.group.empty() || p.group == "*")
            continue;
        for (const wxString& g : p.get_groups())
            if (!g.empty())
                names.insert(g);
    }
    return {names.begin(), names.end()};
}

// With no names and the chosen group listed or empty, there is no row. Otherwise "ALL" comes
// first, chosen when no group is. An unlisted chosen group is inserted in sorted place with its
// last flag false: names {"Body","Engine"} and "Wheels" give ALL, Body, Engine, Wheels(chosen).
std::vector<group_button_spec> group_row(const std::vector<part>& parts, const wxString& part_group)
{
    std::vector<group_button_spec> row;
    std::vector<wxString> names = group_names(parts);
    const bool chosen_listed = part_group.empty() || std::any_of(names.begin(), names.end(), [&](const wxString& n) {
                                   return n.IsSameAs(part_group, false);
                               });
    if (names.empty() && chosen_listed)
        return row;
    row.push_back({"ALL", wxString(), part_group.empty(), false});
    if (!chosen_listed)
        names.insert(std::lower_bound(names.begin(), names.end(), part_group), part_group);
    for (const wxString& n : names) {
        const bool chosen = !part_group.empty() && n.IsSameAs(part_group, false);
        row.push_back({n, n, chosen, chosen_listed || n != part_group});
    }
    return row;
}

bool has_group(const wxString& group_field, const wxString& name)
{
    // The comparison is exact and case-sensitive, unlike the group filter.
    const wxArrayString groups = split_list(group_field);
    return std::find(groups.begin(), groups.end(), name) != groups.end();
}

// Drops every exact occurrence of the name and rejoins the rest with commas, escaping with a
// backslash.
wxString without_group(const wxString& group_field, const wxString& name)
{
    wxArrayString kept;
    for (const wxString& g : split_list(group_field))
        if (g != name)
            kept.push_back(g);
    return wxJoin(kept, ',', '\\');
}
