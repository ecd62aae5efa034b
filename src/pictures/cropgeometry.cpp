/*
 * Pure integer geometry for the crop dialog. crop_hit_test picks which edges a pointer grabs, and
 * drag_crop_edges moves them. Both keep_crop_inside and drag_crop_edges clamp the rectangle so it
 * stays inside the drawn picture and at least one pixel each way. crop_in_picture then scales the
 * on-screen selection into the picture's own pixels.
 */
#include "pictures/cropgeometry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

int crop_hit_test(const wxRect& selection, wxPoint point)
{
    const int left = selection.x;
    const int right = selection.x + selection.width - 1;
    const int top = selection.y;
    const int bottom = selection.y + selection.height - 1;
    const int to_left = std::abs(point.x - left);
    const int to_right = std::abs(point.x - right);
    const int to_top = std::abs(point.y - top);
    const int to_bottom = std::abs(point.y - bottom);
    // Ties go to right and bottom. Example: selection 10,10 at 100 x 50 (right 109, bottom 59).
    // Point 15,30 gives dx 5, dy 20, and 5 < 10, so left alone. Point 15,14 gives dx 5, dy 4, so
    // left and top as a corner. Point 50,12 gives dx 40, dy 2, so top alone.
    const int horizontal = to_left < to_right ? crop_left : crop_right;
    const int vertical = to_top < to_bottom ? crop_top : crop_bottom;
    const int dx = std::min(to_left, to_right);
    const int dy = std::min(to_top, to_bottom);
    const bool out_x = point.x < left || point.x > right;
    const bool out_y = point.y < top || point.y > bottom;
    if (out_x)
        return out_y ? horizontal | vertical : horizontal;
    if (out_y)
        return vertical;
    if (dx < dy / 2)
        return horizontal;
    if (dy * 2 >= dx)
        return horizontal | vertical;
    return vertical;
}

wxRect drag_crop_edges(wxRect selection, int flags, wxPoint point, wxSize bounds)
{
    if (bounds.x <= 0 || bounds.y <= 0)
        return selection;
    // Clamping first makes right and bottom valid. Left and top are then measured from them, so
    // moving those keeps the opposite edge fixed.
    selection = keep_crop_inside(selection, bounds);
    const int right = selection.GetRight();
    const int bottom = selection.GetBottom();
    if (flags & crop_left) {
        // Example: x 10, width 100 (right 109). Dragging left to 150 clamps x to 109 and gives
        // width 1, so the edge stops at the opposite one.
        selection.x = std::clamp(point.x, 0, right);
        selection.width = right - selection.x + 1;
    } else if (flags & crop_right) {
        selection.width = std::clamp(point.x, selection.x, bounds.x - 1) - selection.x + 1;
    }
    if (flags & crop_top) {
        selection.y = std::clamp(point.y, 0, bottom);
        selection.height = bottom - selection.y + 1;
    } else if (flags & crop_bottom) {
        selection.height = std::clamp(point.y, selection.y, bounds.y - 1) - selection.y + 1;
    }
    return selection;
}

wxRect keep_crop_inside(wxRect selection, wxSize bounds)
{
    if (bounds.x <= 0 || bounds.y <= 0)
        return wxRect();
    selection.x = std::clamp(selection.x, 0, bounds.x - 1);
    selection.y = std::clamp(selection.y, 0, bounds.y - 1);
    selection.width = std::clamp(selection.width, 1, bounds.x - selection.x);
    selection.height = std::clamp(selection.height, 1, bounds.y - selection.y);
    return selection;
}

wxRect crop_in_picture(const wxRect& selection, wxSize scaled, wxSize picture)
{
    if (scaled.x <= 0 || scaled.y <= 0 || picture.x <= 0 || picture.y <= 0)
        return wxRect();
    // Multiplying in 64 bits before dividing keeps large pictures from overflowing; the result
    // truncates. Example: scaled width 400, picture 6000, x 100 gives 100 * 6000 / 400 = 1500.
    const auto across = [](int v, int from, int to) { return int(std::int64_t(v) * to / from); };
    const wxRect rect(across(selection.x, scaled.x, picture.x), across(selection.y, scaled.y, picture.y),
                      across(selection.width, scaled.x, picture.x), across(selection.height, scaled.y, picture.y));
    return keep_crop_inside(rect, picture);
}

int width_at_height(wxSize picture, int height)
{
    if (picture.x <= 0 || picture.y <= 0)
        return 0;
    // Example: a picture of 6000 x 4000 at height 300 gives 6000 * 300 / 4000 = 450.
    return int(std::int64_t(picture.x) * height / picture.y);
}

int height_at_width(wxSize picture, int width)
{
    if (picture.x <= 0 || picture.y <= 0)
        return 0;
    return int(std::int64_t(picture.y) * width / picture.x);
}
