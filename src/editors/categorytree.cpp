/*
 * Flattens the stored category tree below the Motors root into display rows, and judges what OK
 * accepts. category_tree_rows walks depth first with its own stack of child iterators, so each
 * row's parent index points at a row already emitted. decide_category prefers typed text over the
 * selection.
 */
#include "editors/categorytree.h"

#include <climits>

std::vector<category_tree_row> category_tree_rows(const categorytree& tree)
{
    std::vector<category_tree_row> rows;
    const auto top = tree.find(motors_root_category);
    if (top == tree.end())
        return rows;
    // Each level: the children still to show and the row of their parent.
    struct level {
        std::map<int, wxString>::const_iterator next, end;
        int parent_row;
    };
    // The walk starts with the root's children, whose rows get parent -1.
    std::vector<level> stack{{top->second.begin(), top->second.end(), -1}};
    while (!stack.empty()) {
        level& at = stack.back();
        if (at.next == at.end) {
            stack.pop_back();
            continue;
        }
        // The level's iterator moves on before any child level is pushed, so popping that child
        // resumes with the next sibling.
        const auto [id, name] = *at.next++;
        rows.push_back({id, name, at.parent_row});
        // A category that is its own ancestor would never end; it is shown once.
        if (auto children = tree.find(id); children != tree.end() && id != motors_root_category) {
            bool seen = false;
            // The parents of the stacked levels are exactly the new row's ancestors: with 5 under
            // 7 under 5, the second 5 gets a row but no children.
            for (const level& l : stack)
                seen = seen || (l.parent_row >= 0 && rows[l.parent_row].id == id);
            if (!seen)
                stack.push_back({children->second.begin(), children->second.end(), int(rows.size() - 1)});
        }
    }
    return rows;
}

category_decision decide_category(const wxString& typed, std::optional<int> selected, const categorytree& tree)
{
    category_decision d;
    if (!typed.empty()) {
        long long value = 0;
        bool digits = true;
        for (wxUniChar c : typed) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            value = value * 10 + (c - '0');
            // Stopping once past INT_MAX keeps the long long from overflowing: "99999999999" stops
            // after ten digits and is refused.
            if (value > INT_MAX)
                break;
        }
        if (!digits || value > INT_MAX) {
            d.message = "Category ID is not valid.";
            return d;
        }
        d.accepted = true;
        d.category = static_cast<int>(value);
        return d;
    }
    if (!selected) {
        d.message = "Item is not selected.";
        return d;
    }
    d.category = *selected;
    // An id with an entry in the tree has children; it stays in category even when refused.
    if (tree.count(*selected)) {
        d.message = "Selected item is not leaf.";
        return d;
    }
    d.accepted = true;
    return d;
}
