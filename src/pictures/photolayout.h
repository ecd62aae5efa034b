#pragma once
// How the photo list of the listing page shares the room it is given among
// its buttons, its preview and its strip of thumbnails.
//
// Where the room allows, it is laid out as it always was: the buttons in two
// columns (or more, as the height lets them wrap) beside the preview, the
// strip 150 px tall below, the preview at least 180 px tall. On a small
// screen the strip gives way first, to one whole row of thumbnails; a pane
// too narrow for the preview beside two columns of buttons puts the buttons
// in rows above the preview; the preview keeps at least 160 x 120 (a 4:3
// picture 120 px tall); what does not fit then scrolls.
#include <wx/gdicmn.h>

struct photo_layout {
    bool buttons_beside = true;   // beside the preview, down the columns; else in rows above it
    int button_rows = 1;
    wxSize preview_least;         // the preview's minimum size
    int strip_height = 0;         // the thumbnail strip's height
};

// The preview's least size, whatever the screen.
inline constexpr int photo_preview_least_width = 160;
inline constexpr int photo_preview_least_height = 120;
// What larger screens have always given the strip and the preview.
inline constexpr int photo_strip_height = 150;
inline constexpr int photo_preview_height = 180;

// `room`: the panel's size on screen; `button`: the room one button takes
// (its size with its spacing); `buttons`: how many there are;
// `thumbnail_row`: the height of one whole row of the strip. Every item has a
// 2 px margin.
photo_layout lay_out_photos(wxSize room, wxSize button, int buttons, int thumbnail_row);
