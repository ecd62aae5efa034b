// The crop rectangle: which edges a point grabs, where dragging takes them,
// and the rectangle in picture pixels.
#include "pictures/cropgeometry.h"

#include <gtest/gtest.h>

#include <vector>

TEST(crop_hit_test, picks_the_nearer_edges)
{
    const wxRect selection(10, 10, 100, 50);   // right edge 109, bottom 59
    struct row {
        wxPoint point;
        int flags;
    };
    const std::vector<row> table = {
        {{12, 35}, crop_left},                    // near the left edge, far from top and bottom
        {{107, 34}, crop_right},
        {{60, 12}, crop_top},
        {{60, 57}, crop_bottom},
        {{108, 58}, crop_right | crop_bottom},    // corner
        {{11, 11}, crop_left | crop_top},
        {{60, 35}, crop_bottom},                  // the middle: bottom beats top on a tie, no horizontal
        {{5, 5}, crop_left | crop_top},           // outside both spans
        {{5, 30}, crop_left},
        {{50, 70}, crop_bottom},
        {{200, 70}, crop_right | crop_bottom},
        {{200, 0}, crop_right | crop_top},
    };
    for (const auto& r : table)
        EXPECT_EQ(crop_hit_test(selection, r.point), r.flags) << r.point.x << "," << r.point.y;
}

TEST(drag_crop_edges, moves_the_grabbed_edges_inside_the_picture)
{
    const wxSize bounds(100, 50);
    const wxRect whole(0, 0, 100, 50);
    EXPECT_EQ(drag_crop_edges(whole, crop_right | crop_bottom, {60, 30}, bounds), wxRect(0, 0, 61, 31));
    EXPECT_EQ(drag_crop_edges(whole, crop_left | crop_top, {20, 10}, bounds), wxRect(20, 10, 80, 40));
    EXPECT_EQ(drag_crop_edges(whole, crop_left, {20, 10}, bounds), wxRect(20, 0, 80, 50));
    // Past the opposite edge: one pixel wide or high, never less.
    const wxRect part(20, 10, 30, 20);
    EXPECT_EQ(drag_crop_edges(part, crop_left, {90, 0}, bounds), wxRect(49, 10, 1, 20));
    EXPECT_EQ(drag_crop_edges(part, crop_right, {0, 0}, bounds), wxRect(20, 10, 1, 20));
    EXPECT_EQ(drag_crop_edges(part, crop_bottom, {0, -40}, bounds), wxRect(20, 10, 30, 1));
    // Outside the picture: stops at its border.
    EXPECT_EQ(drag_crop_edges(part, crop_right | crop_bottom, {500, 500}, bounds), wxRect(20, 10, 80, 40));
    EXPECT_EQ(drag_crop_edges(part, crop_left | crop_top, {-9, -9}, bounds), wxRect(0, 0, 50, 30));
    // A selection that grew past a smaller picture is cut back first.
    EXPECT_EQ(drag_crop_edges(wxRect(0, 0, 300, 300), 0, {0, 0}, bounds), whole);
    EXPECT_EQ(drag_crop_edges(part, crop_left, {0, 0}, {0, 0}), part);
}

TEST(crop_in_picture, scales_to_picture_pixels_and_stays_inside)
{
    const wxSize scaled(200, 150), picture(4000, 3000);
    EXPECT_EQ(crop_in_picture({0, 0, 200, 150}, scaled, picture), wxRect(0, 0, 4000, 3000));
    EXPECT_EQ(crop_in_picture({50, 0, 100, 150}, scaled, picture), wxRect(1000, 0, 2000, 3000));
    EXPECT_EQ(crop_in_picture({199, 149, 1, 1}, scaled, picture), wxRect(3980, 2980, 20, 20));
    EXPECT_EQ(crop_in_picture({190, 0, 50, 150}, scaled, picture), wxRect(3800, 0, 200, 3000));
    // A picture smaller than its drawing: at least one pixel.
    EXPECT_EQ(crop_in_picture({3, 3, 5, 5}, {1000, 1000}, {10, 10}), wxRect(0, 0, 1, 1));
    EXPECT_TRUE(crop_in_picture({0, 0, 10, 10}, {0, 0}, picture).IsEmpty());
    EXPECT_TRUE(crop_in_picture({0, 0, 10, 10}, scaled, {0, 0}).IsEmpty());
    EXPECT_EQ(width_at_height({4000, 3000}, 300), 400);
    EXPECT_EQ(width_at_height({0, 0}, 300), 0);
}
