/*
 * Checks the short labels and number texts the part editor shows, and turning a category into its
 * label and back through a category tree.
 */
#include "editors/partlabels.h"

#include <gtest/gtest.h>

TEST(PartLabels, ShortenedAtThirtyThreeCharacters)
{
    // Text of 33 characters or more is cut to 33 and given three dots, so even exactly 33 gains
    // them.
    const wxString forty(40, 'x');
    EXPECT_EQ(shorten_label(forty), wxString(33, 'x') + "...");
    EXPECT_EQ(shorten_label(wxString(33, 'y')), wxString(33, 'y') + "...");
    EXPECT_EQ(shorten_label(wxString(32, 'z')), wxString(32, 'z'));
    EXPECT_EQ(shorten_label(""), "");
}

TEST(PartLabels, NumbersShowEmptyForZero)
{
    EXPECT_EQ(price_text(money()), "");
    EXPECT_EQ(price_text(12.5_usd), "12.50");
    EXPECT_EQ(price_text(12_usd), "12.00");
    EXPECT_EQ(number_text(0), "");
    EXPECT_EQ(number_text(15), "15");
}

TEST(PartLabels, CategoryLabelAndBack)
{
    categorytree tree;
    tree[6028][6030] = "Car & Truck Parts";
    tree[6030][33564] = "Brakes & Hubs";
    tree[6030][33710] = "Lighting";

    // The label doubles an ampersand and adds the id in brackets; a text starting with a known id
    // becomes its label, and an unknown id or label is returned as given.
    EXPECT_EQ(escape_category_label("Brakes & Hubs", 33564), "Brakes && Hubs (33564)");
    EXPECT_EQ(category_label_of("33564", tree), "Brakes && Hubs (33564)");
    EXPECT_EQ(category_label_of("33710 lights", tree), "Lighting (33710)");
    EXPECT_EQ(category_label_of("99999", tree), "99999");
    EXPECT_EQ(category_label_of("", tree), "");
    EXPECT_EQ(category_label_of("33564", categorytree{}), "33564");

    EXPECT_EQ(category_text_of("Brakes && Hubs (33564)", tree), "33564");
    EXPECT_EQ(category_text_of("Lighting (33710)", tree), "33710");
    EXPECT_EQ(category_text_of("Lighting (1)", tree), "Lighting (1)");
    EXPECT_EQ(category_text_of("99999", tree), "99999");
}
