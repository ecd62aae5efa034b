/*
 * Builds the lists that the part template editor's choosers offer and turns a selection back into
 * box text. The functions keep no state; the set-based ones give distinct, ascending results, and
 * join_list writes what split_list, used by variation_selection, reads.
 */
#include "editors/partchoosers.h"

#include "core/textutil.h"

#include <algorithm>
#include <set>

wxString join_list(const wxArrayString& items, const wxString& separator)
{
    wxString out;
    // Only items are escaped, never the separator, so {"a,b", "c"} joined with ", " gives "a\,b,
    // c" and splits back into two items.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += separator;
        for (wxUniChar c : items[i]) {
            if (c == ',' || c == '\\')
                out += '\\';
            out += c;
        }
    }
    return out;
}

namespace {

// std::set both removes repeats and orders by wxString's operator<, giving the case-sensitive
// ascending column.
std::vector<wxString> distinct_groups(const std::vector<tag>& list)
{
    std::set<wxString> groups;
    for (const tag& t : list)
        groups.insert(t.group);
    return {groups.begin(), groups.end()};
}

}

std::array<std::vector<wxString>, 3> tag_group_columns(const std::vector<tag>& conditions,
                                                       const std::vector<tag>& tags,
                                                       const std::vector<tag>& damages)
{
    return {distinct_groups(conditions), distinct_groups(tags), distinct_groups(damages)};
}

int default_condition_choice(const std::vector<wxString>& titles, const wxString& current)
{
    int choice = 0;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // Every title is tried and a later match overwrites an earlier one: titles {"Used", "Used
        // - Good"} with current "Used - Good" give 1; no match leaves 0.
        if (current.Find(titles[i]) != wxNOT_FOUND)
            choice = int(i);
    }
    return choice;
}

std::vector<wxString> group_choices(const wxString& box_text, const std::vector<part>& parts)
{
    std::set<wxString> groups;
    // The box's text is added even when no template has it, so it stays among the choices.
    if (!box_text.empty() && box_text != "*")
        groups.insert(box_text);
    for (const part& p : parts) {
        if (p.group.empty() || p.group == "*")
            continue;
        for (const wxString& g : p.get_groups())
            groups.insert(g);
    }
    // "*" is placed first outside the set, so sorting never moves it.
    std::vector<wxString> out{"*"};
    out.insert(out.end(), groups.begin(), groups.end());
    return out;
}

wxString groups_box_text(const wxArrayString& selected)
{
    // A selection holding "*" among other groups collapses to "*" alone.
    if (selected.Index("*") != wxNOT_FOUND)
        return "*";
    return join_list(selected, ", ");
}

std::vector<wxString> variation_choices(const std::vector<part>& parts, const wxString& own_title)
{
    std::set<wxString> titles;
    for (const part& p : parts) {
        if (p.title != own_title)
            titles.insert(p.title);
    }
    return {titles.begin(), titles.end()};
}

std::vector<int> variation_selection(const std::vector<wxString>& choices, const wxString& variations)
{
    std::vector<int> out;
    // Indexes follow the text's order, not the choices', and an item repeated in the text gives
    // its index twice.
    for (const wxString& item : split_list(variations)) {
        auto it = std::find(choices.begin(), choices.end(), item);
        if (it != choices.end())
            out.push_back(int(it - choices.begin()));
    }
    return out;
}
