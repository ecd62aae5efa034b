/*
 * Builds the rows of one check list from tag entries. Entries that the show mask lets through are
 * kept as pointers into entries, and their distinct groups are sorted by name. Each named group
 * gets a header row, followed by its entries in their given order. Then rows are ticked, either by
 * the first listed default condition when fresh or by the saved row indices otherwise.
 */
#include "app/taglistrows.h"

#include <algorithm>

bool shown_by_mask(const tag& entry, int show)
{
    // Hidden takes precedence over built-in. For example, show 0x18 lets built-in and user entries
    // through but never a hidden one, built-in or not.
    const int bit = entry.hidden ? 0x20 : entry.builtin ? 0x08 : 0x10;
    return (show & bit) != 0;
}

std::vector<tagrow> make_tag_rows(const std::vector<tag>& entries, const tagrowoptions& options)
{
    std::vector<const tag*> shown;
    for (const tag& t : entries)
        if (shown_by_mask(t, options.show))
            shown.push_back(&t);

    std::vector<wxString> groups;
    for (const tag* t : shown)
        if (std::find(groups.begin(), groups.end(), t->group) == groups.end())
            groups.push_back(t->group);
    // The empty group name compares less than any other, so ungrouped entries always come first
    // and get no header.
    std::stable_sort(groups.begin(), groups.end());

    std::vector<tagrow> rows;
    for (const wxString& group : groups) {
        // Entries without a group belong to no group that a part could name,
        // so the part's tag groups never hide them.
        if (!group.empty() && !options.tag_groups.empty() && !options.show_all_groups &&
            options.tag_groups.Index(group, true) == wxNOT_FOUND)
            continue;
        if (!group.empty())
            rows.push_back({group, 0, true, false});
        for (const tag* t : shown)
            if (t->group == group)
                rows.push_back({t->title, t->hash(), false, false});
    }

    if (options.fresh) {
        if (options.conditions) {
            // At most one condition is ticked: the first default that is listed.
            for (const wxString& wanted : options.default_conditions) {
                auto it = std::find_if(rows.begin(), rows.end(),
                                       [&](const tagrow& r) { return !r.header && r.text == wanted; });
                if (it != rows.end()) {
                    it->ticked = true;
                    break;
                }
            }
        }
    } else {
        // Saved indices count header rows too. Indices that are negative, past the end or on a
        // header are skipped.
        for (int index : options.saved_rows)
            if (index >= 0 && static_cast<size_t>(index) < rows.size() && !rows[index].header)
                rows[index].ticked = true;
    }
    return rows;
}
