#pragma once
// eBay's category data kept on this machine: the category tree of eBay
// Motors below 6028 (the Taxonomy subtree reply, unchanged, in
// "$XDG_DATA_HOME/Partwright/categories.json"), the mapping of expired to
// current categories (the setting "Category Mappings"), and the test whether
// a category lies in the branch below 6747.
#include <nlohmann/json_fwd.hpp>
#include <wx/string.h>

#include <map>
#include <string>

// Parent category id to (child id to child name).
using categorytree = std::map<int, std::map<int, wxString>>;

// Expired category id to the current one, from the stored Taxonomy
// get_expired_categories reply (expiredCategories[].fromCategoryId and
// toCategoryId) or an older stored GetCategoryMappings reply (CategoryMapping
// attributes oldID and id). Empty when nothing is stored. A stored text that
// cannot be read, or an entry without its ids, throws.
std::map<int, int> read_category_mappings();

// Replaces "categories.json" with the text (written whole, then renamed into
// place). Throws std::runtime_error when it cannot be written.
void save_category_tree(const std::string& text);

// The stored category tree; empty when "categories.json" does not exist.
// A file that is not the Taxonomy reply throws.
categorytree load_category_tree();

// Adds a Taxonomy node and its descendants to the tree.
void parse_category_node(const nlohmann::json& node, categorytree& tree);

// Whether a node has the member "childCategoryTreeNodes".
bool has_child_nodes(const nlohmann::json& node);

// Whether the category (decimal text) is a child or grandchild of 6747, or
// maps through the category mappings to one. Circular mappings end: each id
// is followed once.
bool under_category_6747(const std::string& category_id);

// Path of "categories.json" ("$XDG_DATA_HOME/Partwright", "~/.local/share"
// when unset); the folder is created when missing.
std::string category_tree_path();
