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
        // The preview is at least as tall as two columns of buttons.
        out.preview_least =
            wxSize(photo_preview_least_width, std::max(photo_preview_least_height, (buttons + 1) / 2 * button.y));
    } else {
        const int per_row = std::max(1, room.x / button.x);
        out.button_rows = (buttons + per_row - 1) / per_row;
        above_preview = out.button_rows * button.y;
        out.preview_least = wxSize(photo_preview_least_width, photo_preview_least_height);
    }
    // The strip takes a quarter of the height; at least, as far as the
    // preview keeps the height it always had, the 150 px it always had, then
    // down to one whole row.
    const int preview = std::max(out.preview_least.y, photo_preview_height);
    const int least = std::clamp(room.y - above_preview - preview - 4 * margin, thumbnail_row,
                                 std::max(thumbnail_row, photo_strip_height));
    out.strip_height = std::max(least, room.y / 4 - 2 * margin);
    if (out.buttons_beside) {
        // Beside the preview as many buttons stand in a column as the rest
        // of the height holds.
        const int rows = std::max((buttons + 1) / 2, (room.y - out.strip_height - 4 * margin) / button.y);
        out.button_rows = std::clamp(rows, 1, std::max(buttons, 1));
    }
    return out;
}
