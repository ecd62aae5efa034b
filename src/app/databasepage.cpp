/*
 * Runs the vehicles-database road as static steps that take a page context. Each show_ step reads
 * the parsed database through with_database, which runs its continuation at once or after a
 * download off the GUI thread. Each on_ handler writes the pick into ctx.session and calls the
 * next step. The vehicle keeps a single model line, reached through database_range.
 * on_database_submodel copies the matching database vehicle's title, keywords and submodel into
 * the session, then goes on to the parts page.
 */
#include "app/databasepage.h"

#include "app/modelroad.h"
#include "app/sellerwork.h"
#include "app/vehicletypes.h"
#include "app/vehiclesdb.h"
#include "core/textutil.h"
#include "core/vehicles.h"
#include "platform/offthread.h"

namespace {

// Turns the session's vehicle type text into the char code that the database lookups take.
char type_code(const wxString& vehicle_type)
{
    return vehicle_type_code(to_utf8(vehicle_type).c_str());
}

// The database road's model line (the first range; made when missing).
modelrange& database_range(model& m)
{
    // A fresh model has no ranges. Making one here lets every step write into the front range,
    // even a step reached by Back.
    if (m.ranges.empty())
        m.ranges.emplace_back();
    return m.ranges.front();
}

}

void database_page::with_database(const page_context& ctx, std::function<void(const nlohmann::json&)> then)
{
    // When the database is already parsed, then runs before with_database returns, on the caller's
    // stack.
    if (const vehicles_database parsed = parsed_vehicles()) {
        then(*parsed);
        return;
    }
    // The road goes on from the page pressed on (rebuilt or not); another
    // page in view by then says in one line that it did not.
    auto work = seller_work::begin_in_view(ctx, "The vehicles database was not shown");
    platform::run_off_gui_thread<vehicles_database>(
        &ctx.frame, [] { return get_vehicles(false); },
        [work, then = std::move(then)](vehicles_database& database) {
            // then runs only when the page pressed on still stands and the download returned a
            // database. On failure, ends_on_failure ends the work instead.
            if (work->stands_now() && database)
                then(*database);
        },
        seller_work::ends_on_failure(work), {.busy_cursor = true});
}

void database_page::show_database_years(page_context ctx)
{
    // An empty model drops whatever a road taken before left in the vehicle.
    ctx.session.set_current_model(model());
    ctx.session.vehicle.from_database = true;
    with_database(ctx, [ctx](const nlohmann::json& database) {
        const auto names = database_years(database, type_code(ctx.session.vehicle_type));
        show_tiles<database_page>(ctx, names, nullptr, false, page_handler(ctx, on_database_year));
    });
}

void database_page::on_database_year(page_context ctx, const tile_pick* pick)
{
    const int year = leading_digits(pick ? pick->label : wxString());
    ctx.session.choose_year_setting(year);
    modelrange range;
    // assign(1, range) leaves exactly one line, covering just the picked year, whatever the
    // vehicle held before. session.range is reset because the line it pointed at was just
    // replaced.
    range.firstyear = range.lastyear = year;
    ctx.session.vehicle.ranges.assign(1, range);
    ctx.session.range.reset();
    show_database_makes(ctx);
}

void database_page::show_database_makes(page_context ctx)
{
    // The year is read back from the line made in on_database_year, so Back to this step shows
    // that year's makes.
    const int year = database_range(ctx.session.vehicle).firstyear;
    with_database(ctx, [ctx, year](const nlohmann::json& database) {
        const auto names = database_makes(database, type_code(ctx.session.vehicle_type), year);
        show_tiles<database_page>(ctx, names, nullptr, true, page_handler(ctx, on_database_make));
    });
}

void database_page::on_database_make(page_context ctx, const tile_pick* pick)
{
    // Picking a make also clears any part chosen before.
    ctx.session.vehicle.make = pick ? pick->label : wxString();
    ctx.session.chosen_part.reset();
    show_models(ctx);
}

void database_page::show_models(page_context ctx)
{
    const int year = database_range(ctx.session.vehicle).firstyear;
    with_database(ctx, [ctx, year](const nlohmann::json& database) {
        const listing_session& session = ctx.session;
        const auto names = database_models(database, type_code(session.vehicle_type), year, session.vehicle.make);
        ctx.set_title(session.vehicle.make);
        show_tiles<database_page>(ctx, names, nullptr, true, page_handler(ctx, on_database_model));
    });
}

void database_page::on_database_model(page_context ctx, const tile_pick* pick)
{
    database_range(ctx.session.vehicle).name = pick ? pick->label : wxString();
    show_submodels(ctx);
}

void database_page::show_submodels(page_context ctx)
{
    listing_session& session = ctx.session;
    session.range.reset();
    modelrange& range = database_range(session.vehicle);
    range.submodel.clear();
    // The title is set before the database is read, so it shows even while a download is under
    // way.
    ctx.set_title(wxString::Format("%d", range.firstyear) + " " + session.vehicle.make + " " + range.name);
    with_database(ctx, [ctx](const nlohmann::json& database) {
        const listing_session& session = ctx.session;
        const modelrange& range = session.vehicle.ranges.front();
        auto names = database_submodels(database, type_code(session.vehicle_type), range.firstyear,
                                        session.vehicle.make, range.name);
        // For example, {"--"} goes straight on, {"Base", "Sport"} gains an "All Submodels" tile,
        // and {"--", "Base"} is shown as it is.
        if (names == std::set<wxString>{"--"}) {
            // No submodels: straight on; the parts page replaces this page.
            on_database_submodel(ctx);
            return;
        }
        if (!names.count("--"))
            names.insert("All Submodels");
        show_tiles<database_page>(ctx, names, nullptr, true, page_handler(ctx, on_database_submodel));
    });
}

void database_page::on_database_submodel(page_context ctx, const tile_pick* pick)
{
    // With no pick, "--" stands for no submodel, the same marker the submodel lookup gives.
    const wxString value = pick ? pick->label : wxString("--");
    // Called only to make sure the line exists, since session.range = 0 points at it.
    database_range(ctx.session.vehicle);
    ctx.session.range = 0;
    with_database(ctx, [ctx, value](const nlohmann::json& database) mutable {
        listing_session& session = ctx.session;
        modelrange& range = database_range(session.vehicle);
        // The lookup uses session.year. The stored submodel is the database's answer, not the
        // tile's label, which matters for a tile such as "All Submodels".
        const database_vehicle vehicle = find_database_vehicle(database, type_code(session.vehicle_type),
                                                               session.year, session.vehicle.make, range.name, value);
        session.vehicle.title = vehicle.title;
        session.vehicle.keywords = vehicle.keywords;
        range.submodel = vehicle.submodel;
        ctx.go_on_to_parts();
    });
}
