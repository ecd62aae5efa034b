#include "pictures/photolayout.h"

#include <algorithm>

photo_layout lay_out_photos(wxSize room, wxSize button, int buttons, int thumbnail_row)
{
    constexpr int margin = 2;
    photo_layout out;
    button.x = std::max(button.x, 1);
    button.y = std::max(button.y, 1);
    // Two columns of buttons beside a usable preview.
    out.buttons_beside = room.x >= photo_preview_least_width + 2 * button.x + 4 * margin;
    int above_preview = 0;
    if (out.buttons_beside) {
        // The preview is as tall as two columns of buttons are.
        const int rows = (buttons + 1) / 2;
        out.preview_least = wxSize(photo_preview_least_width, std::max(photo_preview_least_height, rows * button.y));
    } else {
        const int per_row = std::max(1, room.x / button.x);
        above_preview = (buttons + per_row - 1) / per_row * button.y;
        out.preview_least = wxSize(photo_preview_least_width, photo_preview_least_height);
    }
    // The preview keeps the height it always had before the strip gives up
    // its own; the strip then gives way down to one whole row.
    const int preview = std::max(out.preview_least.y, photo_preview_height);
    out.strip_least =
        std::clamp(room.y - above_preview - preview - 4 * margin, thumbnail_row, std::max(thumbnail_row, photo_strip_height));
    return out;
}
