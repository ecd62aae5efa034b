/*
 * Keeps eBay's category data on this machine and answers whether a category falls under 6747.
 * load_category_tree reads the stored Taxonomy reply and walks it with parse_category_node into a
 * parent-to-children map, and read_category_mappings decodes the stored mappings in their XML or
 * JSON form. under_category_6747 joins the two: it searches the tree, then follows mappings from
 * expired ids until it finds a match, a missing mapping or a repeated id.
 */
#include "ebay/categories.h"

#include "core/settings.h"
#include "ebay/xml.h"
#include "platform/failurefiles.h"
#include "platform/knownfolders.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Accepts an id either as a JSON integer or as decimal text.
int read_int(const nlohmann::json& value)
{
    if (value.is_number_integer())
        return value.get<int>();
    return ebay::whole_number_of(value.get<std::string>(), "A category id");
}

}

std::string category_tree_path()
{
    const std::string folder = platform::join_path(platform::app_data_folder(), "Partwright");
    if (!platform::create_folders(folder))
        throw std::runtime_error("Failed to create folder " + folder);
    return platform::join_path(folder, "categories.json");
}

std::map<int, int> read_category_mappings()
{
    std::map<int, int> out;
    const std::string text = setting::category_mappings.get().utf8_string();
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return out;
    // The first non-blank character picks the format: '<' means the older XML reply, and anything
    // else is read as JSON.
    if (text[text.find_first_not_of(" \t\r\n")] == '<') {
        const pugi::xml_document doc = ebay::load_xml(text);
        for (const pugi::xpath_node& n : doc.select_nodes("GetCategoryMappingsResponse/CategoryMapping"))
            out[ebay::required_number(n.node(), "@oldID")] = ebay::required_number(n.node(), "@id");
        return out;
    }
    const nlohmann::json j = nlohmann::json::parse(text);
    if (!j.contains("expiredCategories"))
        return out;
    for (const nlohmann::json& e : j.at("expiredCategories"))
        out[read_int(e.at("fromCategoryId"))] = read_int(e.at("toCategoryId"));
    return out;
}

void save_category_tree(const std::string& text)
{
    const std::string path = category_tree_path();
    if (!platform::write_private_file(path, text))
        throw std::runtime_error("Failed to write " + path);
}

bool has_child_nodes(const nlohmann::json& node)
{
    return node.is_object() && node.contains("childCategoryTreeNodes");
}

namespace {

// eBay's category trees are a handful of levels deep; a deeper reply is
// refused.
constexpr int max_category_depth = 64;

void read_one_category_node(const nlohmann::json& node, categorytree& tree)
{
    const std::string href = node.at("parentCategoryTreeNodeHref").get<std::string>();
    const size_t eq = href.find('=');
    // The parent is the number after the first '=' in the parent link, so a link ending "=6028"
    // files the node under 6028; a link without '=' files it under parent 0.
    const int parent = eq == std::string::npos ? 0 : ebay::whole_number_of(href.substr(eq + 1), "A parent category");
    const nlohmann::json& category = node.at("category");
    const int id = ebay::whole_number_of(category.at("categoryId").get<std::string>(), "A category id");
    tree[parent][id] = wxString::FromUTF8(category.at("categoryName").get<std::string>());
}

}

void parse_category_node(const nlohmann::json& node, categorytree& tree)
{
    // Nodes in document order, each with its depth, from a stack of our own.
    std::vector<std::pair<const nlohmann::json*, int>> pending{{&node, 1}};
    while (!pending.empty()) {
        const auto [next, depth] = pending.back();
        pending.pop_back();
        if (depth > max_category_depth)
            throw std::runtime_error("The category tree is nested more than " + std::to_string(max_category_depth) +
                                     " levels deep");
        read_one_category_node(*next, tree);
        if (!has_child_nodes(*next))
            continue;
        const nlohmann::json& children = next->at("childCategoryTreeNodes");
        // Children are pushed in reverse so the first child is popped next and nodes are read in
        // document order; the depth check throws before a node past the limit is read.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(&*child, depth + 1);
    }
}

categorytree load_category_tree()
{
    categorytree tree;
    const std::string path = category_tree_path();
    std::ifstream in(path, std::ios::binary);
    // A missing file gives an empty tree rather than an error.
    if (!in)
        return tree;
    std::ostringstream text;
    text << in.rdbuf();
    try {
        const nlohmann::json j = nlohmann::json::parse(text.str());
        parse_category_node(j.at("categorySubtreeNode"), tree);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("Failed to read the category tree " + path + ":\n" + e.what());
    }
    return tree;
}

bool under_category_6747(const std::string& category_id)
{
    const categorytree tree = load_category_tree();
    std::map<int, int> mappings;
    bool mappings_read = false;
    std::set<int> followed;
    std::string id = category_id;
    for (;;) {
        const long long wanted = std::strtoll(id.c_str(), nullptr, 10);
        auto branch = tree.find(6747);
        if (branch != tree.end()) {
            for (const auto& [child, name] : branch->second) {
                if (wanted == child)
                    return true;
                auto grandchildren = tree.find(child);
                // The range check keeps the cast to int exact; strtoll ignores trailing text and
                // reads unreadable text as 0.
                if (grandchildren != tree.end() && wanted >= INT32_MIN && wanted <= INT32_MAX &&
                    grandchildren->second.count(static_cast<int>(wanted)))
                    return true;
            }
        }
        // The mappings are read only after a first miss, so a category found directly never reads
        // the setting.
        if (!mappings_read) {
            mappings = read_category_mappings();
            mappings_read = true;
        }
        const int key = std::atoi(id.c_str());
        auto mapped = mappings.find(key);
        // Each key is followed at most once: with mappings 1 to 2 and 2 to 1, id 1 leads to 2 and
        // 2 leads back to 1, where the second insert of 1 fails and the call returns false.
        if (mapped == mappings.end() || !followed.insert(key).second)
            return false;
        id = std::to_string(mapped->second);
    }
}
