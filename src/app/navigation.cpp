// The tile pages of the vehicle navigation and the model-list road ("My
// Vehicles"): type picker, makes, model texts, model entries, model names,
// submodels and years, with the makes' tile menu and adding a model.
#include "app/mainframe.h"

#include "app/donorpanel.h"
#include "app/modelroad.h"
#include "app/showfilter.h"
#include "app/startup.h"
#include "app/tilelayout.h"
#include "app/tilepictures.h"
#include "app/tilewindow.h"
#include "app/vehicletypes.h"
#include "core/modelstore.h"
#include "core/resources.h"
#include "core/settings.h"
#include "editors/editmodel.h"
#include "platform/contextmenu.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace {

// The window title of a vehicle page: the program's name, taken as UTF-8, then ": " and the given
// text.
wxString window_title(const wxString& rest)
{
    return wxString::FromUTF8(programname) + ": " + rest;
}

}

// Builds a tiles page with replace_page and returns what it returns. Tiles are sorted by label
// through tile_order, then padded with default tiles whose empty label marks them as the add tile.
// Activating a tile calls `click` with its label and data, and a labelled tile also gets `menu`
// when one is given.
wxWindow* mainframe::make_tile_panel(std::vector<tile> tiles, const char* add_label, bool ascending,
                                     tile_handler click, tile_handler menu)
{
    return replace_page(page_kind::tiles, [&]() -> wxWindow* {
    auto* page = new wxPanel(this, 1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    page->SetBackgroundColour(*wxBLACK);
    // The column count depends on the number of tiles before padding; the grid keeps a 2-pixel gap
    // both ways.
    const int columns = tile_columns(tiles.size());
    auto* grid = new wxGridSizer(columns, 2, 2);

    std::vector<wxString> labels;
    labels.reserve(tiles.size());
    for (const auto& t : tiles)
        labels.push_back(t.label);
    // tile_order yields indexes into `tiles`, so each tile is moved out exactly once, in display
    // order.
    std::vector<tile> ordered;
    ordered.reserve(tiles.size() + columns);
    for (std::size_t i : tile_order(labels, ascending))
        ordered.push_back(std::move(tiles[i]));
    // add_tile_count decides how many padding tiles the last row gets; these default tiles carry
    // no picture and no data.
    ordered.resize(ordered.size() + add_tile_count(ordered.size(), columns, add_label != nullptr));

    const wxString add_text = add_label ? wxString::FromUTF8(add_label) : wxString();
    wxFont font = wxButton::GetClassDefaultAttributes().font;
    // The font is scaled for the padded count, so add tiles also shrink the text.
    font.SetPointSize(scaled_point_size(font.GetPointSize(), tile_font_steps(ordered.size())));
    for (const auto& t : ordered) {
        // An empty label shows the add text; with no add label that text is empty too.
        auto* w = new tilewindow(page, t.label.empty() ? add_text : t.label, t.picture);
        w->SetFont(font);
        // Each closure keeps its own copy of the pick, and a handler gets a pointer to that copy,
        // valid only during the call.
        const tile_pick pick{t.label, t.data};
        w->on_activate([this, pick, click] { (this->*click)(&pick); });
        // Add tiles never get a context menu, and no tile does when `menu` is null.
        if (!t.label.empty() && menu) {
            w->on_menu([this, pick, menu] { (this->*menu)(&pick); });
            platform::bind_menu_keys(w);
        }
        grid->Add(w, 1, wxEXPAND);
    }
    page->SetSizer(grid);
    page->SetFocus();   // the first tile takes it
    return page;
    });
}

// One tile per name, in the set's order before tile_order sorts them, with the name's stored
// picture and no data.
wxWindow* mainframe::show_tiles(const std::set<wxString>& names, const char* add_label, bool ascending,
                                tile_handler click, tile_handler menu)
{
    std::vector<tile> tiles;
    tiles.reserve(names.size());
    for (const auto& name : names)
        tiles.push_back({load_tile_picture(name), std::nullopt, name});
    return make_tile_panel(std::move(tiles), add_label, ascending, click, menu);
}

// The vehicle navigation restarts at the makes page for the session's vehicle type.
void mainframe::refresh_navigation()
{
    show_makes();
}

// --- type picker ------------------------------------------------------------

void mainframe::show_type_picker()
{
    // One tile per vehicle type found in the model list; a type gets a picture only when
    // picker_tile_picture gives a non-zero id.
    std::vector<tile> tiles;
    for (const auto& name : model_list_types(get_models())) {
        tile t;
        t.label = name;
        if (const int id = picker_tile_picture(name))
            t.picture = load_png(id);
        tiles.push_back(std::move(t));
    }
    make_tile_panel(std::move(tiles), "See All Vehicles", true, &mainframe::on_picker_type, nullptr);
}

// A null pick is treated like the "See All Vehicles" tile, whose label is empty. The chosen label
// becomes both the part group and the vehicle type.
void mainframe::on_picker_type(const tile_pick* pick)
{
    const wxString label = pick ? pick->label : wxString();
    session.part_group = label;
    session.vehicle_type = label;
    if (label.empty()) {
        // "See All Vehicles": what Next does with neither part nor make
        // chosen (as always here, Home having emptied both): the makes of
        // every type.
        session.vehicle_type.clear();
        refresh_navigation();
    } else if (picker_type_without_vehicle(label)) {
        show_parts();
    } else {
        refresh_navigation();
    }
}

// --- model-list road ----------------------------------------------------------

void mainframe::show_makes()
{
    // Choosing makes starts from an empty vehicle, so a make, ranges and range left from earlier
    // are dropped.
    set_current_model(model());
    const auto names = model_list_makes(get_models(), session.vehicle_type, read_show_setting());
    show_tiles(names, "Add New...", true, &mainframe::on_make_tile, &mainframe::on_tile_menu);
}

// Shows the model texts of a make. A labelled pick sets the make. The add tile, an empty label,
// adds a model and goes on to its years instead. A null pick keeps the current make but drops its
// ranges and chosen range; this is how the page is rebuilt in place.
void mainframe::on_make_tile(const tile_pick* pick)
{
    if (pick) {
        session.vehicle.make = pick->label;
        if (session.vehicle.make.empty()) {
            // add_model returns an empty model when the editor is cancelled, so an empty make
            // means nothing was added.
            const model added = add_model();
            if (!added.make.empty()) {
                set_current_model(added);
                on_model_years();
            }
            return;
        }
    } else {
        session.vehicle.ranges.clear();
        session.range.reset();
    }
    session.chosen_part.reset();
    const auto names = model_texts(get_models(), session.vehicle.make, session.vehicle_type, read_show_setting());
    SetTitle(window_title(session.vehicle.make));
    show_tiles(names, "Add New...", true, &mainframe::on_model_tile, &mainframe::on_tile_menu);
}

namespace {

// The "Add New..." tile (a pick without a label): adds a model through the
// editor and goes on to its years. True when the pick was that tile.
bool add_tile_chosen(mainframe& frame, const tile_pick* pick)
{
    // A null pick is never the add tile, so callers go on with their own null-pick handling.
    if (!pick || !pick->label.empty())
        return false;
    const model added = frame.add_model();
    if (!added.make.empty()) {
        frame.set_current_model(added);
        frame.on_model_years();
    }
    return true;
}

}

// A null pick uses the current vehicle's models text. Each entry becomes a tile labelled with its
// years and carrying its hash as data, so on_model_years can find the exact model again.
void mainframe::on_model_tile(const tile_pick* pick)
{
    if (add_tile_chosen(*this, pick))
        return;
    const wxString text = pick ? pick->label : wxString::FromUTF8(session.vehicle.models_text());
    session.range.reset();
    std::vector<tile> tiles;
    for (const auto& entry : model_entries(get_models(), session.vehicle.make, text, session.vehicle_type, read_show_setting())) {
        tile t;
        t.label = entry.years;
        t.data = entry.hash;
        if (entry.builtin)
            t.picture = load_icon_bitmap();
        tiles.push_back(std::move(t));
    }
    SetTitle(window_title(session.vehicle.make + " " + text));
    make_tile_panel(std::move(tiles), "Add New...", true, &mainframe::on_model_years, &mainframe::on_model_menu);
}

// A pick with data selects the model with that hash, if it is still in the list. The add tile adds
// a model. A null pick keeps the current vehicle. Then a vehicle with exactly one range goes
// straight to that range's submodels, and otherwise the range names are shown.
void mainframe::on_model_years(const tile_pick* pick)
{
    if (pick) {
        if (pick->data) {
            const auto models = get_models();
            if (const model* chosen = find_model(models, *pick->data))
                set_current_model(*chosen);
        } else if (pick->label.empty()) {
            const model added = add_model();
            if (added.make.empty())
                return;
            set_current_model(added);
        }
    }
    // A vehicle without a type of its own keeps the part group chosen earlier.
    if (!session.vehicle.vehicle_type.empty())
        session.part_group = session.vehicle.vehicle_type;
    if (session.vehicle.ranges.size() == 1) {
        session.range = 0;
        show_submodel_tiles();
        return;
    }
    const auto names = range_names(session.vehicle);
    show_tiles(names, "Add New...", true, &mainframe::on_range_name, nullptr);
}

// The add tile adds a model and restarts at its years. Any other label picks the first range of
// that name (an empty one for a null pick).
void mainframe::on_range_name(const tile_pick* pick)
{
    if (pick && pick->label.empty()) {
        const model added = add_model();
        if (added.make.empty())
            return;
        set_current_model(added);
        on_model_years();
        return;
    }
    session.range = first_range_named(session.vehicle, pick ? pick->label : wxString());
    show_submodel_tiles();
}

// With no range chosen the label set is empty, so only the add tiles are shown. Exactly one
// submodel skips straight to the years.
void mainframe::show_submodel_tiles()
{
    session.chosen_part.reset();
    SetTitle(window_title(session.vehicle.make + " " + wxString::FromUTF8(session.vehicle.models_text())));
    const modelrange* range = chosen_range();
    const auto labels = range ? submodel_labels(session.vehicle, range->name) : std::set<wxString>();
    if (labels.size() == 1) {
        show_year_page();
        return;
    }
    show_tiles(labels, "Add New...", true, &mainframe::on_submodel_tile, nullptr);
}

// The range changes only when a range of the chosen name has that submodel. Otherwise the year
// page keeps the current range.
void mainframe::on_submodel_tile(const tile_pick* pick)
{
    if (add_tile_chosen(*this, pick))
        return;
    if (pick) {
        if (const modelrange* range = chosen_range()) {
            if (const range_index found = find_submodel_range(session.vehicle, range->name, pick->label))
                session.range = found;
        }
    }
    show_year_page();
}

// With the rideroster setting on, the donor panel replaces the year tiles entirely. A single year
// name is chosen without asking, and the year page never offers an add tile.
void mainframe::show_year_page()
{
    session.chosen_part.reset();
    variation_titles.Clear();
    if (setting::enable_rideroster.on()) {
        replace_page(page_kind::donor_panel, [this] { return new donor_panel(this); });
        return;
    }
    const modelrange* range = chosen_range();
    const auto names = range ? range_year_names(*range) : std::set<wxString>();
    if (names.size() == 1) {
        choose_year(leading_digits(*names.begin()));
        return;
    }
    show_tiles(names, nullptr, true, &mainframe::on_year_tile, nullptr);
}

void mainframe::on_year_tile(const tile_pick* pick)
{
    // The year is the label's leading digits; a null pick gives an empty label.
    choose_year(leading_digits(pick ? pick->label : wxString()));
}

void mainframe::choose_year(int year)
{
    // The year is stored as a setting before the parts page is built.
    choose_year_setting(year);
    show_parts();
}

// The editor starts from the current make and its ranges with both years zeroed. Cancelling
// returns an empty model, which callers test by its make. On OK the model is appended to the
// stored list and saved before it is returned.
model mainframe::add_model()
{
    model added;
    added.make = session.vehicle.make;
    added.ranges = session.vehicle.ranges;
    for (auto& r : added.ranges)
        r.firstyear = r.lastyear = 0;
    editmodel dialog(&added, this);
    if (dialog.ShowModal() != wxID_OK)
        return model();
    auto models = get_models();
    models.push_back(added);
    save_models(models, true);
    return added;
}

// --- tile menu of the makes and model texts ---------------------------------------

void mainframe::on_tile_menu(const tile_pick* pick)
{
    // Add tiles and null picks get no menu. The label is copied out of the pick so each handler
    // gets its own string.
    if (!pick || pick->label.empty())
        return;
    const wxString label = pick->label;
    wxMenu menu;
    std::vector<std::pair<int, void (mainframe::*)(const wxString&)>> actions;
    for (const auto& item : tile_menu_items(get_models(), label)) {
        // Any item text other than the first three runs on_hide_make.
        auto handler = item == "&Set Image"      ? &mainframe::on_set_image
                       : item == "&Delete Image" ? &mainframe::on_delete_image
                       : item == "&Show"         ? &mainframe::on_show_make
                                                 : &mainframe::on_hide_make;
        actions.emplace_back(menu.Append(wxID_ANY, item)->GetId(), handler);
    }
    // A dismissed menu returns an id that no item has, so then no handler runs.
    const int chosen = GetPopupMenuSelectionFromUser(menu);
    for (const auto& [id, handler] : actions)
        if (id == chosen)
            (this->*handler)(label);
}

namespace {

// With a make chosen, its model-text page is rebuilt in place (on_make_tile with no pick);
// otherwise the makes page is.
void rebuild_after_picture_change(mainframe& frame)
{
    if (!frame.session.vehicle.make.empty())
        frame.on_make_tile();
    else
        frame.refresh_navigation();
}

// Every model of the make gets the flag, and the whole list is saved once.
void set_make_hidden(const wxString& make, bool hidden)
{
    auto models = get_models();
    for (auto& m : models)
        if (m.make == make)
            m.hidden = hidden;
    save_models(models, true);
}

}

void mainframe::on_set_image(const wxString& label)
{
    // The filter lists every image extension wxImage can read.
    wxFileDialog dialog(this, "Select a file", "", "", "Image Files " + wxImage::GetImageExtWildcard(), wxFD_OPEN,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() == wxID_OK)
        copy_tile_picture(label, dialog.GetPath());
    // The page is rebuilt even when the dialog was cancelled.
    rebuild_after_picture_change(*this);
}

void mainframe::on_delete_image(const wxString& label)
{
    delete_tile_picture(label);
    rebuild_after_picture_change(*this);
}

void mainframe::on_show_make(const wxString& label)
{
    set_make_hidden(label, false);
    refresh_navigation();
}

void mainframe::on_hide_make(const wxString& label)
{
    set_make_hidden(label, true);
    refresh_navigation();
}
