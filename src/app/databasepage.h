#pragma once
// The tile pages of the vehicles-database road: years (newest first), makes,
// models and submodels of the maker's vehicles database for the session's
// vehicle type, then the parts page. The vehicle is put together on the way:
// one model line whose first and last year are the chosen year, the
// database's title and keywords.
//
// Every step is a function of the page context: a tile's handler replaces
// the page it came from, and Back starts a step from any page. GUI thread.
#include "app/pagecontext.h"
#include "app/tilepage.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>

class database_page : public tilepage {
public:
    using tilepage::tilepage;

    // Runs then(database) at once when the vehicles database is parsed;
    // otherwise once its download (the one under way, or one started then)
    // is read off the GUI thread, which never waits for it. What the
    // download throws is reported; the page in view stays. When another page
    // has come meanwhile, then() is left out.
    static void with_database(const page_context& ctx, std::function<void(const nlohmann::json&)> then);

    static void show_database_years(page_context ctx);
    static void on_database_year(page_context ctx, const tile_pick* pick);
    static void show_database_makes(page_context ctx);
    static void on_database_make(page_context ctx, const tile_pick* pick);
    static void show_models(page_context ctx);
    static void on_database_model(page_context ctx, const tile_pick* pick);
    // The submodels, or straight on to the parts page for a model without any.
    static void show_submodels(page_context ctx);
    // A submodel (without a tile: the model has no submodels).
    static void on_database_submodel(page_context ctx, const tile_pick* pick = nullptr);
};
