/*
 * Works out where the two sashes go from the page's room, and keeps the sash positions the seller
 * drags as settings.
 */
#include "listing/listingpanes.h"

#include <wx/splitter.h>

#include <algorithm>
#include <memory>

std::optional<listing_pane_split> split_listing_panes(const listing_pane_room& room)
{
    if (room.width < 100 || room.height < 100)
        return std::nullopt;
    listing_pane_split split;
    // The fallback height. For example, height 600 and research 300 give min(360, 300) = 300, and
    // max(300, 200) = 300.
    const int upper = std::max(std::min(room.height * 3 / 5, room.height - room.research), room.height / 3);
    split.horizontal =
        room.kept_horizontal > 0 && room.kept_horizontal < room.height ? room.kept_horizontal : upper;
    // For example, width 1000, form 700 and pictures 250 give max(min(400, 300), min(400, 250)) =
    // 300.
    const int pictures = std::max(std::min(room.width * 2 / 5, room.width - room.form),
                                  std::min(room.width * 2 / 5, room.pictures));
    const int widest_pictures = std::max(room.width - room.form, pictures);
    // With the numbers above and a kept width of 500, the pictures get min(500, 300) = 300.
    split.vertical = room.kept_vertical > 0 && room.kept_vertical < room.width
                         ? std::min(room.kept_vertical, widest_pictures)
                         : pictures;
    return split;
}

void keep_dragged_sash(wxSplitterWindow* splitter, number_setting kept)
{
    // Shared by both handlers, so that only a change that follows a CHANGING event, which is a
    // drag, is stored.
    auto dragging = std::make_shared<bool>(false);
    splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, [dragging](wxSplitterEvent& event) {
        *dragging = true;
        event.Skip();
    });
    splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGED, [dragging, kept](wxSplitterEvent& event) {
        if (*dragging)
            kept.set(event.GetSashPosition());
        *dragging = false;
        event.Skip();
    });
}
