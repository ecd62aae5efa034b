#pragma once
// The context menu of the model tiles of the model-list road: edit the
// model, hide or show it, delete it (the user's own models only). The
// year-range tiles carry their model's identity; the tiles of its model lines
// and submodels carry none, and their menu finds no model and shows nothing. Each change is
// made in a copy of the model list, which is then saved whole (in the
// background) and becomes the cached list. GUI thread.
#include "app/pagecontext.h"
#include "app/tile.h"
#include "core/model.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

enum class model_menu_entry { edit, show, hide, remove };

// The entries for a model (null: no model with the tile's identity, no
// menu): "&Edit"; "&Show" when it is hidden, "&Hide" when it is not;
// "&Delete" when it is not built-in.
std::vector<model_menu_entry> model_menu_entries(const model* m);
wxString model_menu_label(model_menu_entry entry);

// Runs one entry on the model with that identity, then shows the page that
// follows: the model's years (edit, when accepted), its year-range tiles
// again (show, hide) or the makes (delete). Once the models are at hand
// (with_models), while the main window lives: a hide, show or delete is made
// whatever page is in view then, and a close waits for it meanwhile as for a
// change at the server; the page that follows it comes only in place of the
// page of the menu's session (rebuilt meanwhile or not).
void run_model_entry(const page_context& ctx, std::uint32_t hash, model_menu_entry entry);

// The menu of a model tile, at the mouse position, once the models are at
// hand (fetched off the GUI thread, the busy cursor showing meanwhile).
void on_model_menu(const page_context& ctx, const tile_pick* pick);
