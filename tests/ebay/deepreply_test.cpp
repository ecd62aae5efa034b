// Replies nested far deeper than any real one: read without exhausting the
// stack, or refused with a clear error.
#include "ebay/categories.h"
#include "ebay/xml.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// Space is reserved up front for the 200000-piece replies.
std::string repeat(const std::string& piece, int n)
{
    std::string out;
    out.reserve(piece.size() * n);
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

TEST(DeepReplies, TextOfDeeplyNestedElementsIsRead)
{
    const int n = 200000;
    // The text sits at every level: "a" before the deep chain, "x" at its bottom, then "y" and "z"
    // after it.
    const std::string reply = "<R><V>a" + repeat("<b>", n) + "x" + repeat("</b>", n) + "<c>y</c>z</V><W>w</W></R>";
    const pugi::xml_document doc = ebay::load_xml(reply);
    // required_text joins all descendant text in document order: "a"+"x"+"y"+"z".
    EXPECT_EQ(ebay::required_text(doc, "R/V"), "axyz");
    EXPECT_EQ(ebay::required_text(doc, "R/W"), "w");
    EXPECT_EQ(ebay::text_of(doc.child("R")), "axyzw");
}

TEST(DeepReplies, CategoryTreeDeeperThanAnyRealOneIsRefused)
{
    const std::string level = R"({"parentCategoryTreeNodeHref":"x?id=1","category":{"categoryId":"2",)"
                              R"("categoryName":"a"},"childCategoryTreeNodes":[)";
    auto tree_of_depth = [&](int n) {
        // n-1 nested levels around one leaf give a tree n nodes deep; the first level's href
        // "x?id=1" puts category 2 under parent 1.
        return nlohmann::json::parse(repeat(level, n - 1) +
                                     R"({"parentCategoryTreeNodeHref":"x","category":{"categoryId":"3","categoryName":"b"}})" +
                                     repeat("]}", n - 1));
    };
    categorytree tree;
    // 64 levels deep is still accepted.
    EXPECT_NO_THROW(parse_category_node(tree_of_depth(64), tree));
    EXPECT_EQ(tree[1][2], "a");
    try {
        parse_category_node(tree_of_depth(100000), tree);
        FAIL() << "a tree 100000 levels deep was read";
    } catch (const std::runtime_error& e) {
        // Deeper trees are refused with this exact message instead of being read to the end.
        EXPECT_STREQ(e.what(), "The category tree is nested more than 64 levels deep");
    }
}

}
