#pragma once
// The rules of a tile page, apart from any window: order of the tiles,
// columns, the add tiles that complete the last row, the label size, and
// where a tile's picture and label go.
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <vector>

// Label order: UTF-16 code units, no locale (capitals before small letters).
bool tile_label_less(const wxString& a, const wxString& b);

// Indexes of labels in page order (stable for equal labels).
std::vector<std::size_t> tile_order(const std::vector<wxString>& labels, bool ascending);

// Columns of a page of `count` tiles (before any add tile): 3, or 9 from 100 on.
int tile_columns(std::size_t count);

// How many add tiles follow `count` named tiles: one, then as many as
// complete the last row; none without an add label.
std::size_t add_tile_count(std::size_t count, int columns, bool has_add_label);

// How a page of n tiles (add tiles counted) sizes its labels: positive =
// enlarged by 1.2 that many times, -1 = made smaller once.
int tile_font_steps(std::size_t n);

// A point size scaled by 1.2 per step (negative steps shrink), rounded at
// each step, never below 1.
int scaled_point_size(int points, int steps);

// A label broken into lines no wider than max_width as width_of measures
// them: at blanks (which go) and after '/' (which stays); a piece wider than
// that stands alone on its line.
std::vector<wxString> wrap_tile_label(const wxString& label, int max_width,
                                      const std::function<int(const wxString&)>& width_of);

// Where one tile draws its label and picture.
struct tile_geometry {
    wxRect label;                  // rectangle the label is aligned in
    bool label_at_bottom = false;  // centred at the bottom of `label`, else centred both ways
    bool draw_picture = false;
    wxRect picture;                // position and size the picture is drawn at
};

// client: the tile's client size; picture: the picture's size (0 x 0 for
// none); label: the label's extent (0 x 0 for an empty label); pushed: the
// tile draws as pushed in (focused or pressed), its label one pixel down
// and right.
tile_geometry layout_tile(wxSize client, wxSize picture, wxSize label, bool pushed);
