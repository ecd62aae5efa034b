#pragma once
// The rows of the conditions page's three check lists (conditions, tags,
// damages), worked out without a window: which entries the "Show" mask lets
// through, their groups with a header row each, the part's tag groups, and
// which rows start ticked.
#include "core/settingkeys.h"
#include "core/tag.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

struct tagrow {
    wxString text;
    std::uint32_t hash = 0;   // the entry's tag::hash; 0 for a header row
    bool header = false;
    bool ticked = false;
};

struct tagrowoptions {
    int show = setting::show.fallback;   // the "Show" mask
    wxArrayString tag_groups;        // the part's "Tag groups"; empty = every group
    bool show_all_groups = false;
    bool fresh = true;               // true: default ticks; false: the saved rows
    bool conditions = false;         // the conditions list (ticks the part's default condition)
    wxArrayString default_conditions;
    std::vector<int> saved_rows;     // rows ticked on an earlier visit (fresh false)
};

// Whether the "Show" mask lets the entry through: hidden entries by bit 0x20,
// others by 0x08 (built-in) or 0x10 (the user's own).
bool shown_by_mask(const tag& entry, int show);

// The rows of one list, entries in the order given:
// - groups in ascending order of their names; entries without a group come
//   first and without a header, every other group under a header row;
// - with tag groups set (and show_all_groups off) only the groups named there
//   (exact) and the entries without a group are listed;
// - fresh: in the conditions list, the entry of the first default condition
//   (exact title) that is listed is ticked, nothing else; otherwise the
//   entry rows whose index is among saved_rows.
std::vector<tagrow> make_tag_rows(const std::vector<tag>& entries, const tagrowoptions& options);
