/*
 * Translates between the "Show" setting's bits and the dialog's ten boxes, and works out and
 * applies the part-template group ticks. One table, show_bits, pairs each show_choices field with
 * its bit, so reading and writing use the same pairs; bits outside the table pass through
 * untouched. template_groups reports each group as shown when any of its templates is visible.
 * apply_group_choices hides or shows built-in templates and rewrites the group text of custom
 * ones, returning the indexes that changed.
 */
#include "editors/showchoices.h"

#include "core/part.h"

#include <set>

namespace {

// Each box's field and its bit of "Show".
struct show_bit {
    bool show_choices::*field;
    int bit;
};

// Entries follow the dialog's field order, not bit order: variations (bit 9) sits after the parts
// boxes.
constexpr show_bit show_bits[] = {
    {&show_choices::parts_builtin, 1 << 0},      {&show_choices::parts_custom, 1 << 1},
    {&show_choices::parts_hidden, 1 << 2},       {&show_choices::variations, 1 << 9},
    {&show_choices::conditions_builtin, 1 << 3}, {&show_choices::conditions_custom, 1 << 4},
    {&show_choices::conditions_hidden, 1 << 5},  {&show_choices::models_builtin, 1 << 6},
    {&show_choices::models_custom, 1 << 7},      {&show_choices::models_hidden, 1 << 8},
};

}

show_choices show_choices_from_bits(int bits)
{
    show_choices out;
    for (const show_bit& b : show_bits)
        out.*b.field = (bits & b.bit) != 0;
    return out;
}

int show_bits_from_choices(const show_choices& choices, int previous)
{
    int bits = previous;
    for (const show_bit& b : show_bits)
        bits = choices.*b.field ? bits | b.bit : bits & ~b.bit;
    return bits;
}

std::map<wxString, bool> template_groups(const std::vector<part>& templates)
{
    std::map<wxString, bool> groups;
    for (const part& p : templates)
        for (const wxString& group : p.get_groups()) {
            // The first template of a group sets its value; each later one can only turn it true.
            const auto [at, first] = groups.emplace(group, !p.hidden);
            if (!first)
                at->second = at->second || !p.hidden;
        }
    return groups;
}

namespace {

wxString join_groups(const wxArrayString& names)
{
    wxString out;
    for (const wxString& name : names) {
        if (!out.empty())
            out += ",";
        wxString escaped = name;
        escaped.Replace(",", "\\,");
        out += escaped;
    }
    return out;
}

}

std::vector<size_t> apply_group_choices(std::vector<part>& templates, const std::map<wxString, bool>& groups)
{
    // Worked out before any template changes, so hiding one in the loop below does not change what
    // counts as in view.
    std::set<wxString> in_view;
    for (const part& p : templates)
        if (!p.hidden)
            for (const wxString& g : p.get_groups())
                in_view.insert(g);

    std::vector<size_t> changed;
    for (size_t i = 0; i < templates.size(); ++i) {
        part& p = templates[i];
        const wxArrayString own = p.get_groups();
        const auto has = [&](const wxString& name) { return own.Index(name) != wxNOT_FOUND; };
        if (p.builtin) {
            // The map is sorted by name; only the first of the template's own groups that is
            // unticked, or ticked but not in view, is acted on.
            for (const auto& [name, ticked] : groups) {
                if (!has(name) || (ticked && in_view.count(name)))
                    continue;
                // An unticked group hides a visible template; a ticked one out of view shows a
                // hidden one.
                if (p.hidden == ticked) {
                    p.hidden = !ticked;
                    changed.push_back(i);
                }
                break;
            }
        } else {
            wxArrayString kept;
            for (const wxString& g : own) {
                const auto at = groups.find(g);
                // Groups the dialog does not list are kept, as are ticked ones.
                if (at == groups.end() || at->second)
                    kept.push_back(g);
            }
            const wxString joined = join_groups(kept);
            // Only a differing text counts as a change, so an untouched template is not saved
            // again.
            if (joined != p.group) {
                p.group = joined;
                changed.push_back(i);
            }
        }
    }
    return changed;
}
