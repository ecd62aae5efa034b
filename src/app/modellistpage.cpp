/*
 * Drives the pages of the model-list road: each step sets session fields (vehicle_type,
 * part_group, vehicle, range, chosen_part), then builds the next tile page, whose pick handler is
 * the following step. Steps that need the model list go through with_models, which waits for the
 * list and drops the page if another page came into view meanwhile. A page with a single choice is
 * skipped: one range goes on to its submodels, one submodel label goes on to the years, one year
 * goes on to the parts page. An empty-label pick is the "Add New..." tile, which runs add_model
 * and resumes at the years of the accepted model.
 */
#include "app/modellistpage.h"

#include "app/donorpanel.h"
#include "app/maketilemenu.h"
#include "app/modelmenu.h"
#include "app/modelroad.h"
#include "app/sellerwork.h"
#include "app/showfilter.h"
#include "app/vehicletypes.h"
#include "core/catalogueforwindow.h"
#include "core/modelstore.h"
#include "core/peerchanges.h"
#include "core/resources.h"
#include "core/settings.h"
#include "editors/editmodel.h"
#include "platform/offthread.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

// The "Add New..." tile (a pick without a label): adds a model through the
// editor and goes on to its years. True when the pick was that tile.
bool add_tile_chosen(page_context ctx, const tile_pick* pick)
{
    if (!pick || !pick->label.empty())
        return false;
    const model added = model_list_page::add_model(ctx);
    // An empty make means the editor was cancelled (add_model then returns model()). No page
    // follows, yet true is still returned, so the caller shows nothing either.
    if (!added.make.empty()) {
        ctx.session.set_current_model(added);
        model_list_page::on_model_years(ctx);
    }
    return true;
}

}

void model_list_page::with_models(const page_context& ctx, std::function<void(const std::vector<model>&)> then)
{
    // The road goes on from the page pressed on (rebuilt or not; at once
    // when the models are at hand); another page in view by then says in one
    // line that it did not.
    auto work = seller_work::begin_in_view(ctx, "The vehicle models were not shown");
    ::with_models(
        &ctx.frame,
        [work, then = std::move(then)](std::vector<model>& models) {
            if (work->stands_now())
                then(models);
        },
        seller_work::ends_on_failure(work));
}

// --- type picker ------------------------------------------------------------

void model_list_page::show_type_picker(page_context ctx)
{
    with_models(ctx, [ctx](const std::vector<model>& models) {
        std::vector<tile> tiles;
        for (const auto& name : model_list_types(models)) {
            tile t;
            t.label = name;
            // A zero id means the type has no picture, and its tile shows only the label.
            if (const int id = picker_tile_picture(name))
                t.picture = load_png(id);
            tiles.push_back(std::move(t));
        }
        make_tile_panel<model_list_page>(ctx, std::move(tiles), "See All Vehicles", true,
                                         page_handler(ctx, on_picker_type));
    });
}

void model_list_page::on_picker_type(page_context ctx, const tile_pick* pick)
{
    const wxString label = pick ? pick->label : wxString();
    ctx.session.part_group = label;
    ctx.session.vehicle_type = label;
    if (label.empty()) {
        // "See All Vehicles": what Next does with neither part nor make
        // chosen (as always here, Home having emptied both): the makes of
        // every type.
        ctx.session.vehicle_type.clear();
        refresh_navigation(ctx);
    } else if (picker_type_without_vehicle(label)) {
        ctx.go_on_to_parts();
    } else {
        refresh_navigation(ctx);
    }
}

// --- model-list road ----------------------------------------------------------

void model_list_page::refresh_navigation(page_context ctx)
{
    show_makes(ctx);
}

void model_list_page::show_makes(page_context ctx)
{
    ctx.session.set_current_model(model());
    with_models(ctx, [ctx](const std::vector<model>& models) {
        // The Show setting is read each time the page is built, so a change to it applies from the
        // next rebuild on.
        const auto names = model_list_makes(models, ctx.session.vehicle_type, read_show_setting());
        show_tiles<model_list_page>(ctx, names, "Add New...", true, page_handler(ctx, on_make_tile),
                                    page_handler(ctx, on_tile_menu));
    });
}

void model_list_page::on_make_tile(page_context ctx, const tile_pick* pick)
{
    listing_session& session = ctx.session;
    if (pick) {
        session.vehicle.make = pick->label;
        // An empty label is the "Add New..." tile. An accepted model goes on to its years, and a
        // cancel leaves the page as it is.
        if (session.vehicle.make.empty()) {
            const model added = add_model(ctx);
            if (!added.make.empty()) {
                ctx.session.set_current_model(added);
                on_model_years(ctx);
            }
            return;
        }
    } else {
        // A null pick (Back or Next) keeps the session's make but clears its ranges and chosen
        // range, so no earlier model line stays chosen.
        session.vehicle.ranges.clear();
        session.range.reset();
    }
    session.chosen_part.reset();
    with_models(ctx, [ctx](const std::vector<model>& models) {
        const listing_session& session = ctx.session;
        const auto names = model_texts(models, session.vehicle.make, session.vehicle_type, read_show_setting());
        ctx.set_title(session.vehicle.make);
        show_tiles<model_list_page>(ctx, names, "Add New...", true, page_handler(ctx, on_model_tile),
                                    page_handler(ctx, on_tile_menu));
    });
}

void model_list_page::on_model_tile(page_context ctx, const tile_pick* pick)
{
    if (add_tile_chosen(ctx, pick))
        return;
    // Without a pick, the text comes from the current model, so going back from a deeper page
    // lists that model's entries again.
    const wxString text = pick ? pick->label : wxString::FromUTF8(ctx.session.vehicle.models_text());
    ctx.session.range.reset();
    with_models(ctx, [ctx, text](const std::vector<model>& models) {
        const listing_session& session = ctx.session;
        std::vector<tile> tiles;
        for (const auto& entry :
             model_entries(models, session.vehicle.make, text, session.vehicle_type, read_show_setting())) {
            tile t;
            t.label = entry.years;
            // The hash lets on_model_years and on_model_menu find the model again. Built-in
            // entries also get the icon.
            t.data = entry.hash;
            if (entry.builtin)
                t.picture = load_icon_bitmap();
            tiles.push_back(std::move(t));
        }
        ctx.set_title(session.vehicle.make + " " + text);
        make_tile_panel<model_list_page>(ctx, std::move(tiles), "Add New...", true,
                                         page_handler(ctx, on_model_years), page_handler(ctx, on_model_menu));
    });
}

void model_list_page::on_model_years(page_context ctx, const tile_pick* pick)
{
    listing_session& session = ctx.session;
    if (pick) {
        // A pick that carries data comes from a model entry. The model with that hash becomes
        // current, and the step runs again without a pick. If no model matches, the session keeps
        // its current model.
        if (pick->data) {
            // The tile came from the models: they are at hand.
            const tile_pick chosen_pick = *pick;
            with_models(ctx, [ctx, chosen_pick](const std::vector<model>& models) mutable {
                if (const model* chosen = find_model(models, *chosen_pick.data))
                    ctx.session.set_current_model(*chosen);
                on_model_years(ctx);
            });
            return;
        } else if (pick->label.empty()) {
            const model added = add_model(ctx);
            if (added.make.empty())
                return;
            ctx.session.set_current_model(added);
        }
    }
    // part_group follows the model's own vehicle type when it has one; otherwise it keeps what the
    // type picker set.
    if (!session.vehicle.vehicle_type.empty())
        session.part_group = session.vehicle.vehicle_type;
    // With one range, the range-name page is skipped. For example, a model with only a "Base"
    // range goes straight to that range's submodels.
    if (session.vehicle.ranges.size() == 1) {
        session.range = 0;
        show_submodel_tiles(ctx);
        return;
    }
    // range_names is a set, so a name that several ranges share shows once. For example, "Base"
    // with LX and EX gives one "Base" tile, and the next page shows EX and LX.
    const auto names = range_names(session.vehicle);
    show_tiles<model_list_page>(ctx, names, "Add New...", true, page_handler(ctx, on_range_name),
                                page_handler(ctx, on_model_menu));
}

void model_list_page::on_range_name(page_context ctx, const tile_pick* pick)
{
    if (pick && pick->label.empty()) {
        const model added = add_model(ctx);
        if (added.make.empty())
            return;
        ctx.session.set_current_model(added);
        on_model_years(ctx);
        return;
    }
    // first_range_named gives the first range with that name. A null pick looks for an empty name,
    // and when no range has one, session.range stays empty.
    ctx.session.range = first_range_named(ctx.session.vehicle, pick ? pick->label : wxString());
    show_submodel_tiles(ctx);
}

void model_list_page::show_submodel_tiles(page_context ctx)
{
    listing_session& session = ctx.session;
    session.chosen_part.reset();
    ctx.set_title(session.vehicle.make + " " + wxString::FromUTF8(session.vehicle.models_text()));
    const modelrange* range = ctx.chosen_range();
    // Without a chosen range the label set is empty, so the page shows only the "Add New..." tile.
    const auto labels = range ? submodel_labels(session.vehicle, range->name) : std::set<wxString>();
    // A single label goes straight to the years. For example, a range whose submodel is "--" gives
    // only "All Submodels", and session.range stays the first range of that name.
    if (labels.size() == 1) {
        show_year_page(ctx);
        return;
    }
    show_tiles<model_list_page>(ctx, labels, "Add New...", true, page_handler(ctx, on_submodel_tile),
                                page_handler(ctx, on_model_menu));
}

void model_list_page::on_submodel_tile(page_context ctx, const tile_pick* pick)
{
    if (add_tile_chosen(ctx, pick))
        return;
    if (pick) {
        if (const modelrange* range = ctx.chosen_range()) {
            // If no range of the name matches the label, session.range stays the first range of
            // that name.
            if (const range_index found = find_submodel_range(ctx.session.vehicle, range->name, pick->label))
                ctx.session.range = found;
        }
    }
    show_year_page(ctx);
}

void model_list_page::show_year_page(page_context ctx, const std::function<void(donor_panel&)>& fill_panel)
{
    ctx.session.chosen_part.reset();
    ctx.session.variation_titles.Clear();
    // With the tracker setting on, the donor-vehicle panel replaces the year tiles, and fill_panel
    // runs on the panel just after it is built.
    if (setting::enable_rideroster.on()) {
        ctx.go_on(page_kind::donor_panel, [fill_panel](const page_context& next) {
            auto* panel = new donor_panel(next);
            if (fill_panel)
                fill_panel(*panel);
            return panel;
        });
        return;
    }
    const modelrange* range = ctx.chosen_range();
    const auto names = range ? range_year_names(*range) : std::set<wxString>();
    // A single year is chosen without a page. For example, a range from 2005 to 2005 gives
    // {"2005"}, so choose_year(2005) runs.
    if (names.size() == 1) {
        choose_year(ctx, leading_digits(*names.begin()));
        return;
    }
    // A null add-label gives the year page no "Add New..." tile, and no menu handler is passed.
    show_tiles<model_list_page>(ctx, names, nullptr, true, page_handler(ctx, on_year_tile));
}

void model_list_page::on_year_tile(page_context ctx, const tile_pick* pick)
{
    // leading_digits reads "2007" as 2007. A null pick gives an empty text, so the year is 0.
    choose_year(ctx, leading_digits(pick ? pick->label : wxString()));
}

void model_list_page::choose_year(page_context ctx, int year)
{
    ctx.session.choose_year_setting(year);
    ctx.go_on_to_parts();
}

model model_list_page::add_model(const page_context& ctx)
{
    model added;
    added.make = ctx.session.vehicle.make;
    // The new model starts from the session's make and ranges, with both years of every range set
    // to 0.
    added.ranges = ctx.session.vehicle.ranges;
    for (auto& r : added.ranges)
        r.firstyear = r.lastyear = 0;
    {
        // The braces end the dialog before the model list is fetched again.
        editmodel dialog(&added, &ctx.frame);
        if (dialog.ShowModal() != wxID_OK)
            return model();
    }
    // The models as they are after the editor's loop, taken again (a reset
    // meanwhile dropped them): the model joins them whatever became of the
    // page. Its save is queued once they are here: a close waits for it
    // meanwhile as for a change at the server.
    auto change = peer_change_entry::confirmed("The new model \"" + added.title.utf8_string() + "\"", "the server");
    ::with_models(nullptr, peer_changes::once_come(change, [added](std::vector<model>& models) {
        models.push_back(added);
        save_models(models, true);
    }), peer_changes::failure_told(change));
    // The model is returned at once, while its save may still wait for the list. Callers make it
    // current right away.
    return added;
}
