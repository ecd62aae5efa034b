#pragma once
// The category tree dialog without the dialog: the order in which the stored
// eBay category tree is shown, and what OK decides.
#include "ebay/categories.h"

#include <wx/string.h>

#include <optional>
#include <vector>

// The root of the eBay Motors tree; its children form the top level.
constexpr int motors_root_category = 6028;

// One shown category. parent is the index of its parent's row, -1 at the top
// level.
struct category_tree_row {
    int id = 0;
    wxString name;
    int parent = -1;
};

// The categories below 6028, depth first: children in ascending id order,
// each category's children right after it. Empty when 6028 has none.
std::vector<category_tree_row> category_tree_rows(const categorytree& tree);

// What OK makes of the dialog: the chosen category, or the message that
// keeps the dialog open.
struct category_decision {
    bool accepted = false;
    int category = 0;
    wxString message;
};

// A typed number wins and is taken as it is, not compared with the tree; a
// number beyond the range of int is refused. Without one, the selected
// category must exist and be a leaf (no children in the tree).
category_decision decide_category(const wxString& typed, std::optional<int> selected, const categorytree& tree);
