/*
 * Tests three pieces of the category editors. The first walks a category tree, built by indexing
 * t[parent][child] = name, into rows. The second decides what OK does with typed text or a
 * selected category. The third maps a store category id back to its path. sample builds the shared
 * tree, whose rows start only from the children of 6028. ids_and_parents flattens rows into (id,
 * parent id) pairs, so a whole walk compares in one assertion.
 */
#include "editors/categorytree.h"
#include "editors/storecategorypaths.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::pair<int, int>> ids_and_parents(const std::vector<category_tree_row>& rows)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& r : rows)
        out.emplace_back(r.id, r.parent < 0 ? 0 : rows[r.parent].id);
    return out;
}

categorytree sample()
{
    categorytree t;
    t[6028][30] = "A";
    t[6028][20] = "B";
    t[20][22] = "B2";
    t[20][21] = "B1";
    t[21][211] = "B1a";
    // 999 is never reached from 6028, so "elsewhere" must not appear in the walk.
    t[999][1] = "elsewhere";
    return t;
}

}

TEST(CategoryTree, WalkOrder)
{
    const auto rows = category_tree_rows(sample());
    // Ascending ids (B before A), each category's children right after it.
    const std::vector<std::pair<int, int>> expected = {{20, 0}, {21, 20}, {211, 21}, {22, 20}, {30, 0}};
    // Traced: 6028's children in ascending order are 20 and then 30. 20's subtree (21, then 211
    // under it, then 22) comes before 30.
    EXPECT_EQ(ids_and_parents(rows), expected);
    EXPECT_EQ(rows[0].name, "B");

    categorytree no_root;
    no_root[20][21] = "B1";
    // Without 6028 nothing is reachable, so even a non-empty tree gives no rows.
    EXPECT_TRUE(category_tree_rows(no_root).empty());
    EXPECT_TRUE(category_tree_rows({}).empty());

    // A category listed below itself is shown once, not for ever.
    categorytree loop = sample();
    loop[211][20] = "B again";
    // Six rows: the five of the sample plus one for 20 listed again under 211. Its children are
    // not walked a second time, or the count would keep growing.
    EXPECT_EQ(category_tree_rows(loop).size(), 6u);
}

TEST(CategoryTree, WhatOkDecides)
{
    const categorytree tree = sample();
    // The table shows the rules. Typed text wins over the selection ("6755" with 21 selected gives
    // 6755). Empty text falls back to the selection, which must be a leaf: 20 has children, while
    // 211 and 30 do not. Text must parse as an int, so 2147483647 is accepted and 2147483648 is
    // refused even with a valid selection.
    struct row {
        const char* typed;
        std::optional<int> selected;
        bool accepted;
        int category;
        const char* message;
    } rows[] = {
        {"6755", 21, true, 6755, ""},
        {"6755", std::nullopt, true, 6755, ""},
        {"", std::nullopt, false, 0, "Item is not selected."},
        {"", 20, false, 20, "Selected item is not leaf."},
        {"", 211, true, 211, ""},
        {"", 30, true, 30, ""},
        {"2147483647", std::nullopt, true, 2147483647, ""},
        {"99999999999", std::nullopt, false, 0, "Category ID is not valid."},
        {"2147483648", 30, false, 0, "Category ID is not valid."},
        {"12a", std::nullopt, false, 0, "Category ID is not valid."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed);
        const category_decision d = decide_category(r.typed, r.selected, tree);
        EXPECT_EQ(d.accepted, r.accepted);
        EXPECT_EQ(d.message, r.message);
        // Rows that expect category 0 leave d.category unchecked. A refused non-leaf still reports
        // the selected 20.
        if (r.accepted || r.category) {
            EXPECT_EQ(d.category, r.category);
        }
    }
}

TEST(StoreCategoryPaths, AnIdShowsItsPath)
{
    const std::map<wxString, std::string> store = {
        {"Engine", "1"}, {"Engine > Pistons", "2"}, {"Wheels", "41207430010"}};
    // The map goes from path to id, so the lookup searches by value. Id "2" gives its path. Text
    // that is no known id (a path, "7" or empty), and any text looked up in an empty map, come
    // back unchanged.
    EXPECT_EQ(store_category_path("2", store), "Engine > Pistons");
    EXPECT_EQ(store_category_path("41207430010", store), "Wheels");
    EXPECT_EQ(store_category_path("Wheels", store), "Wheels");
    EXPECT_EQ(store_category_path("7", store), "7");
    EXPECT_EQ(store_category_path("", store), "");
    EXPECT_EQ(store_category_path("2", {}), "2");
}
