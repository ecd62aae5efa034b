#pragma once
// The crop dialog's rectangle: hit-testing its edges, dragging them, and
// turning it into picture pixels. Plain functions of rectangles and points.
#include <wx/gdicmn.h>

// Edge flags of a hit test.
enum crop_edge : int { crop_left = 1, crop_right = 2, crop_top = 4, crop_bottom = 8 };

// The edges a point grabs: of left and right the nearer (left only when
// strictly nearer), likewise of top and bottom. Inside the rectangle, with
// dx and dy the two distances: dx < dy / 2 gives the horizontal edge alone,
// dy * 2 >= dx both (a corner), else the vertical edge alone. Outside: both
// when the point is outside both spans, else the edge on the side it is out.
int crop_hit_test(const wxRect& selection, wxPoint point);

// The selection with the flagged edges moved to the point: left and top
// keep the opposite edge where it is; right and bottom set the size. The
// result stays inside `bounds` (the drawn picture) and at least 1 x 1; an
// edge never passes the opposite one. Unchanged when bounds is empty.
wxRect drag_crop_edges(wxRect selection, int flags, wxPoint point, wxSize bounds);

// The selection cut to `bounds` and kept at least 1 x 1 (empty bounds give
// an empty rectangle).
wxRect keep_crop_inside(wxRect selection, wxSize bounds);

// The selection drawn on a picture scaled to `scaled`, in the picture's own
// pixels (multiplying first); inside the picture and at least 1 x 1. Empty
// when either size is empty.
wxRect crop_in_picture(const wxRect& selection, wxSize scaled, wxSize picture);

// The width a picture has when scaled to height h (integer); 0 for an empty
// picture.
int width_at_height(wxSize picture, int height);

// The height a picture has when scaled to width w (integer); 0 for an empty
// picture.
int height_at_width(wxSize picture, int width);
