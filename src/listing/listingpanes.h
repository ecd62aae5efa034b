#pragma once
// How the listing page's panes share its room: where the two sashes go (the
// pictures and the form above the research, the pictures beside the form),
// and the seller's drags kept as the positions of later visits.
#include "core/settingkeys.h"

#include <optional>

class wxSplitterWindow;

// What the panes need, in pixels, and the positions kept from the seller's
// drags (0: none).
struct listing_pane_room {
    int width = 0, height = 0;   // the page's room
    int research = 0;            // the research's height for a row of its tiles
    int form = 0;                // the width the form's rows need
    int pictures = 0;            // the width of two thumbnails side by side
    int kept_horizontal = 0;
    int kept_vertical = 0;
};

struct listing_pane_split {
    int horizontal = 0;   // the height of the pictures and the form
    int vertical = 0;     // the width of the pictures
};

// Kept positions outside the room are left out like positions never kept:
// the pictures and the form then take three fifths of the height (the
// research keeps its row of tiles as far as they can give it), the pictures
// two fifths of the width (the form keeps the width its rows need as far as
// the pictures can give it; a kept width too). Nothing below 100 x 100.
std::optional<listing_pane_split> split_listing_panes(const listing_pane_room& room);

// Keeps the sash positions the seller drags in `kept`; the moves that
// resizing the window makes are not kept. GUI thread.
void keep_dragged_sash(wxSplitterWindow* splitter, number_setting kept);
