#pragma once
// The tile pages of the model-list road ("My Vehicles"), the walk over the
// user's own vehicle models (modelroad.h): type picker, makes, model texts,
// model entries, model names, submodels and years, then the parts page (or,
// with the tracker, the donor-vehicle panel in place of the years). Its
// "Add New..." tiles add a model through the model editor.
//
// Every step is a function of the page context: a tile's handler replaces
// the page it came from, and Back, Next and the menus start a step without
// a tile (null pick) from any page. GUI thread only.
#include "app/pagecontext.h"
#include "app/tilepage.h"

#include <functional>
#include <vector>

class donor_panel;

class model_list_page : public tilepage {
public:
    using tilepage::tilepage;

    // Runs then(models) with the catalogue's vehicle models: at once when
    // they are at hand, else once they were loaded off the GUI thread (the
    // busy cursor meanwhile), and only while the page in view at the call is
    // still there. What the loading throws is told; the page in view stays.
    static void with_models(const page_context& ctx, std::function<void(const std::vector<model>&)> then);

    // The vehicle types of the model list.
    static void show_type_picker(page_context ctx);
    static void on_picker_type(page_context ctx, const tile_pick* pick);
    // The makes that pass the model filter of the session's vehicle type
    // (refresh_navigation and show_makes are the same page).
    static void refresh_navigation(page_context ctx);
    static void show_makes(page_context ctx);
    // A make: its model texts (without a tile: those of the session's make).
    static void on_make_tile(page_context ctx, const tile_pick* pick = nullptr);
    // A model text: its model entries (without a tile: those of the session's model).
    static void on_model_tile(page_context ctx, const tile_pick* pick = nullptr);
    // A model entry: its model names, or straight on for a model of one line.
    static void on_model_years(page_context ctx, const tile_pick* pick = nullptr);
    static void on_range_name(page_context ctx, const tile_pick* pick);
    static void show_submodel_tiles(page_context ctx);
    static void on_submodel_tile(page_context ctx, const tile_pick* pick);
    // The years of the chosen line, or the donor-vehicle panel with the
    // tracker (then filled by fill_panel when given).
    static void show_year_page(page_context ctx, const std::function<void(donor_panel&)>& fill_panel = {});
    static void on_year_tile(page_context ctx, const tile_pick* pick);
    static void choose_year(page_context ctx, int year);
    // The model editor on a new model of the session's make; the accepted
    // model (already appended to the list and saved), else an empty model.
    static model add_model(const page_context& ctx);
};
