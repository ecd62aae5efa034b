// The vehicle-type code table, the home tiles and the layout rules of a tile
// page, without a display.
#include "controls/tilelayout.h"
#include "app/vehicletypes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

TEST(VehicleTypes, CodeTableIgnoresAsciiCaseAndKnowsOnlyItsTenTypes)
{
    const std::pair<const char*, char> cases[] = {
        {"Sportbike", 'S'}, {"Cruiser", 'C'}, {"Dirtbike", 'D'}, {"Chopper", 'R'},   {"ATV", 'A'},
        {"UTV", 'U'},       {"Scooter", 'O'}, {"PWC", 'P'},      {"Snowmobile", 'N'}, {"Golf Cart", 'G'},
        {"golf cart", 'G'}, {"GOLF CART", 'G'}, {"gOlF cArT", 'G'}, {"atv", 'A'},
        // Types of the own model list without a database code, and odd input.
        {"Car", 0}, {"Truck", 0}, {"", 0}, {"Golf  Cart", 0}, {"Golf Cart ", 0}, {"Apparel", 0}, {"Boat", 0},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(vehicle_type_code(name), code) << '"' << name << '"';
    EXPECT_EQ(vehicle_type_code(nullptr), 0);
}

TEST(VehicleTypes, HomeShowsFourteenTypesEachWithAPicture)
{
    const auto& names = home_tile_names();
    ASSERT_EQ(names.size(), 14u);
    for (const auto& name : names)
        EXPECT_NE(home_tile_picture(wxString::FromUTF8(name)), 0) << name;
    EXPECT_EQ(home_tile_picture("GOLF CART"), 139);
    EXPECT_EQ(home_tile_picture("Tires & Accessories"), 128);
    EXPECT_EQ(home_tile_picture("Car"), 121);
    EXPECT_EQ(home_tile_picture("My Vehicles"), 0);

    // The picker knows cars and trucks but not the newer types.
    EXPECT_EQ(picker_tile_picture("Truck"), 129);
    EXPECT_EQ(picker_tile_picture("Aircraft"), 0);
    EXPECT_EQ(picker_tile_picture("Chopper"), 0);

    for (const char* name : {"Apparel", "Tires & Accessories", "Aircraft", "Boat"})
        EXPECT_TRUE(home_type_without_vehicle(name)) << name;
    EXPECT_FALSE(home_type_without_vehicle("ATV"));
    EXPECT_FALSE(home_type_without_vehicle("apparel"));
    EXPECT_TRUE(picker_type_without_vehicle("Apparel"));
    EXPECT_FALSE(picker_type_without_vehicle("Boat"));
}

TEST(TileLayout, HomeTilesInCodeUnitOrderThenMyVehicles)
{
    std::vector<wxString> labels;
    for (const auto& n : home_tile_names())
        labels.push_back(wxString::FromUTF8(n));
    std::vector<std::string> ordered;
    for (std::size_t i : tile_order(labels, true))
        ordered.push_back(labels[i].utf8_string());
    EXPECT_EQ(ordered, (std::vector<std::string>{"ATV", "Aircraft", "Apparel", "Boat", "Chopper", "Cruiser",
                                                 "Dirtbike", "Golf Cart", "PWC", "Scooter", "Snowmobile",
                                                 "Sportbike", "Tires & Accessories", "UTV"}));
    // Fourteen tiles and "My Vehicles": five full rows of three, one add tile.
    EXPECT_EQ(tile_columns(14), 3);
    EXPECT_EQ(add_tile_count(14, 3, true), 1u);
}

TEST(TileLayout, OrderIsByUtf16CodeUnitsAndDescendingForYears)
{
    // U+FF21 (fullwidth A) sorts after U+1F600 in code points but before it in
    // UTF-16, whose surrogates come first.
    const wxString emoji = wxString::FromUTF8("\xf0\x9f\x98\x80");
    const wxString fullwidth = wxString::FromUTF8("\xef\xbc\xa1");
    EXPECT_TRUE(tile_label_less(emoji, fullwidth));
    EXPECT_FALSE(tile_label_less(fullwidth, emoji));
    EXPECT_TRUE(tile_label_less("Zed", "apple"));
    EXPECT_TRUE(tile_label_less("", "a"));

    const std::vector<wxString> years = {"2019", "2021", "2020"};
    const auto down = tile_order(years, false);
    EXPECT_EQ(down, (std::vector<std::size_t>{1, 2, 0}));
    const auto up = tile_order(years, true);
    EXPECT_EQ(up, (std::vector<std::size_t>{0, 2, 1}));
}

TEST(TileLayout, ColumnsAddTilesAndLabelSizes)
{
    struct row {
        std::size_t named;
        bool add;
        int columns;
        std::size_t adds;
    };
    const row rows[] = {
        {0, true, 3, 3},    // an empty list: "Add New..." completing one row
        {1, true, 3, 2},    // one name tile plus two add tiles
        {4, true, 3, 2},    // four named tiles: one add tile, one more completes the row
        {5, true, 3, 1},
        {6, true, 3, 3},
        {4, false, 3, 0},
        {99, false, 3, 0},
        {100, false, 9, 0},
        {100, true, 9, 8},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(tile_columns(r.named), r.columns) << r.named;
        EXPECT_EQ(add_tile_count(r.named, tile_columns(r.named), r.add), r.adds) << r.named << " add " << r.add;
    }

    // Enlarged m times, m the smallest whole number not below 9 / n^(1/4);
    // made smaller once from 99 tiles on.
    const std::pair<std::size_t, int> steps[] = {{1, 9}, {2, 8}, {15, 5}, {16, 5}, {81, 3},
                                                 {98, 3}, {99, -1}, {100, -1}, {500, -1}};
    for (const auto& [n, m] : steps)
        EXPECT_EQ(tile_font_steps(n), m) << n << " tiles";

    EXPECT_EQ(scaled_point_size(10, 0), 10);
    EXPECT_EQ(scaled_point_size(10, 1), 12);
    EXPECT_EQ(scaled_point_size(10, 5), 24);   // rounded at each step: 12, 14, 17, 20, 24
    EXPECT_EQ(scaled_point_size(10, -1), 8);
    EXPECT_EQ(scaled_point_size(1, -3), 1);
}

TEST(TileLayout, PictureAndLabelPlacement)
{
    // A wide picture (a type tile) above a label at the bottom.
    tile_geometry g = layout_tile({300, 120}, {200, 110}, {80, 20}, false);
    EXPECT_TRUE(g.label_at_bottom);
    EXPECT_EQ(g.label, wxRect(0, -9, 300, 120));
    ASSERT_TRUE(g.draw_picture);
    // room = 120 - 20 - 10 = 90 < 110: scaled to height 80, width 200 * 80 / 110.
    EXPECT_EQ(g.picture, wxRect((300 - 145) / 2, (90 - 80) / 2, 145, 80));

    // A small picture (the icon of a built-in model) left of a centred label.
    g = layout_tile({300, 120}, {64, 64}, {80, 20}, false);
    EXPECT_FALSE(g.label_at_bottom);
    EXPECT_EQ(g.label, wxRect(0, 0, 300, 120));
    EXPECT_EQ(g.picture, wxRect((300 - 80 - 10) / 2 - 64, (120 - 64) / 2, 64, 64));

    // Without a label a picture is centred; pushed in, the label moves by one pixel.
    g = layout_tile({300, 120}, {64, 64}, {0, 0}, true);
    EXPECT_EQ(g.picture, wxRect(118, 28, 64, 64));
    EXPECT_EQ(g.label, wxRect(1, 1, 300, 120));

    // No picture, or no room for one.
    EXPECT_FALSE(layout_tile({300, 120}, {0, 0}, {80, 20}, false).draw_picture);
    EXPECT_FALSE(layout_tile({300, 25}, {200, 110}, {80, 20}, false).draw_picture);
}

TEST(TileLayout, LongLabelsBreakAtBlanksAndAfterSlashes)
{
    // Ten pixels a character.
    const auto width_of = [](const wxString& text) { return static_cast<int>(text.length()) * 10; };
    using lines = std::vector<wxString>;
    EXPECT_EQ(wrap_tile_label("Honda", 200, width_of), (lines{"Honda"}));
    EXPECT_EQ(wrap_tile_label("Sportster 1200 Custom/Sportster 1200 Roadster", 220, width_of),
              (lines{"Sportster 1200 Custom/", "Sportster 1200", "Roadster"}));
    EXPECT_EQ(wrap_tile_label("2004-2013/2004-2008", 120, width_of), (lines{"2004-2013/", "2004-2008"}));
    // A word wider than the room stands alone; blanks at the ends go.
    EXPECT_EQ(wrap_tile_label(" Supercalifragilistic bike ", 100, width_of), (lines{"Supercalifragilistic", "bike"}));
    EXPECT_EQ(wrap_tile_label("", 100, width_of), (lines{""}));
}
