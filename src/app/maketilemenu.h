#pragma once
// The context menu of the make and model-text tiles of the model-list road:
// "&Set Image" and "&Delete Image" (the tile's picture file), "&Show" and
// "&Hide" (every model of the make; tile_menu_items). After a change the
// page is built again. GUI thread only.
#include "app/pagecontext.h"
#include "app/tile.h"

#include <wx/string.h>

void on_tile_menu(const page_context& ctx, const tile_pick* pick);
// The menu's actions, for the tile with that label.
void on_set_image(const page_context& ctx, const wxString& label);
// "&Set Image" once a file is chosen: the file becomes the tile's picture
// (set_tile_picture_file, off the GUI thread); a picture refused or a copy
// that failed is told, and the old picture stays.
void set_tile_picture(const page_context& ctx, const wxString& label, const wxString& file);
void on_delete_image(const page_context& ctx, const wxString& label);
void on_show_make(const page_context& ctx, const wxString& label);
void on_hide_make(const page_context& ctx, const wxString& label);
