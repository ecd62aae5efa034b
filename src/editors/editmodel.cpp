/*
 * Runs the Edit model dialog. build() lays out a grid from the target model, with validators tying
 * each box to a target field, and TransferDataFromWindow copies typed text back before every
 * lookup or button action. Choices come from eBay compatibility lookups that cascade from make to
 * model, submodel and years; each runs off the GUI thread, counts in pending_, and is dropped if a
 * rebuild bumped generation_ meanwhile. Adding or deleting a model line changes the target and
 * rebuilds every control, after which the lookups for names already filled in run again. EndModal
 * refuses OK until the required fields are filled.
 */
#include "editors/editmodel.h"

#include "core/model.h"
#include "core/partstore.h"
#include "editors/modeltitle.h"
#include "editors/storecategorypaths.h"
#include "ebay/storecategories.h"
#include "platform/messageboxes.h"
#include "platform/offthread.h"
#include "platform/outages.h"

#include <algorithm>
#include <exception>
#include <initializer_list>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/gbsizer.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>
#include <wx/valtext.h>

namespace {

// The first-seen vehicle types of the part templates (waits for the list).
wxArrayString part_vehicle_types()
{
    const parts_ref parts = get_parts(false);
    return vehicle_type_names(*parts);
}

// The looked-up values become the box's choices; its text stays.
void refill(wxComboBox* box, const std::set<wxString>& values)
{
    wxArrayString choices;
    for (const wxString& v : values)
        choices.Add(v);
    platform::replace_choices(box, choices);
}

}

editmodel::editmodel(model* target_, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Edit model", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      target(target_)
{
    build();
    // An empty make asks for the list of makes.
    lookup(wxString(), wxString(), std::nullopt,
           [this](const std::set<wxString>& values, platform::edit_mark) { fill_makes(values); });
    // The vehicle types are also kept in vehicle_types_, so a later rebuild offers them without
    // asking again.
    platform::run_off_gui_thread<wxArrayString>(
        this, part_vehicle_types,
        [this](const wxArrayString& types) {
            vehicle_types_ = types;
            platform::replace_choices(vehicle_type_box, types);
        },
        {});
}

void editmodel::build()
{
    // A new generation makes any lookup started before this rebuild drop its result, since its
    // boxes are about to be destroyed.
    ++generation_;
    DestroyChildren();
    // The per-line vectors point at the destroyed controls; build_range refills them.
    model_boxes.clear();
    submodel_boxes.clear();
    first_year_boxes.clear();
    last_year_boxes.clear();
    range_buttons.clear();
    // A model without lines gets one empty line, so there is always a first line with its Add
    // Another button.
    if (target->ranges.empty())
        target->ranges.emplace_back();

    auto* grid = new wxGridBagSizer(2, 0);
    build_make(grid);
    const size_t n = target->ranges.size();
    // Each line takes three rows after the make row, so line i starts at 3i+1: two lines use rows
    // 1 to 6, and the shared rows start at 7.
    for (size_t i = 0; i < n; ++i)
        build_range(grid, i, 3 * static_cast<int>(i) + 1);
    const int common = 3 * static_cast<int>(n) + 1;
    title_box = add_prefix_row(grid, "Title prefix:", common, target->title, &editmodel::on_auto_fill_title);
    search_box = add_prefix_row(grid, "Search prefix:", common + 1, target->keywords, &editmodel::on_auto_fill_search);
    build_store_and_type(grid, common + 2);
    add_label(grid, "*Optional", common + 4);
    status_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
    grid->Add(status_, wxGBPosition(common + 4, 1), wxGBSpan(1, 4), wxEXPAND);
    grid->Add(CreateButtonSizer(wxOK | wxCANCEL), wxGBPosition(common + 5, 0), wxGBSpan(1, 2));

    // Rows 0 to 6 grow whatever the line count; with one line they are the make, the three line
    // rows, both prefixes and the store category.
    for (int row = 0; row <= 6; ++row)
        grid->AddGrowableRow(row);
    grid->AddGrowableCol(1);
    grid->AddGrowableCol(3);
    SetSizerAndFit(grid);
    // Fills the new boxes from the target through their validators.
    TransferDataToWindow();
    show_status();

    // After every rebuild the choices for names already filled in are asked for again, as the new
    // model, submodel and year boxes start without choices.
    for (size_t i = 0; i < n; ++i)
        if (!target->ranges[i].name.empty())
            on_model(i);
    if (!target->make.empty())
        on_make();
}

void editmodel::add_label(wxGridBagSizer* grid, const char* text, int row)
{
    grid->Add(new wxStaticText(this, wxID_ANY, text), wxGBPosition(row, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
}

void editmodel::add_wide(wxGridBagSizer* grid, wxWindow* control, int row)
{
    grid->Add(control, wxGBPosition(row, 1), wxGBSpan(1, 3), wxEXPAND);
}

wxComboBox* editmodel::new_combo(const wxString& value, const wxArrayString& choices, const wxValidator& validator)
{
    return new wxComboBox(this, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, choices, wxCB_DROPDOWN, validator);
}

wxComboBox* editmodel::text_combo_for(wxString& value, const wxArrayString& choices)
{
    return new_combo(value, choices, wxTextValidator(wxFILTER_NONE, &value));
}

wxComboBox* editmodel::year_combo_for(int& year)
{
    // A year of 0 shows blank, and blank reads back as 0, which EndModal counts as missing.
    return new_combo(wxString::Format("%d", year), {}, wxIntegerValidator<int>(&year, wxNUM_VAL_ZERO_AS_BLANK));
}

// The make, offered from eBay's makes; a built-in model keeps its own.
void editmodel::build_make(wxGridBagSizer* grid)
{
    add_label(grid, "Make:", 0);
    wxArrayString make_choices;
    for (const wxString& m : makes)
        make_choices.Add(m);
    make_box = text_combo_for(target->make, make_choices);
    make_box->Enable(!target->builtin);
    make_box->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { on_make(); });
    add_wide(grid, make_box, 0);
}

// A model line's three rows from `row` on: the model with its Add Another
// (the first line) or Delete button, the submodel and the years. A built-in
// model keeps its lines.
void editmodel::build_range(wxGridBagSizer* grid, size_t i, int row)
{
    modelrange& r = target->ranges[i];
    add_label(grid, "Model:", row);
    auto* model_box = text_combo_for(r.name);
    model_box->Bind(wxEVT_COMBOBOX, [this, i](wxCommandEvent&) { on_model(i); });
    add_wide(grid, model_box, row);
    // Only the first line adds lines; every other line gets a Delete for its own index.
    auto* button = new wxButton(this, wxID_ANY, i == 0 ? "Add Another" : "Delete");
    if (i == 0)
        button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_add_range(); });
    else
        button->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { on_delete_range(i); });
    grid->Add(button, wxGBPosition(row, 4));

    add_label(grid, "*Submodel:", row + 1);
    auto* submodel_box = text_combo_for(r.submodel);
    submodel_box->Bind(wxEVT_COMBOBOX, [this, i](wxCommandEvent&) { on_submodel(i); });
    add_wide(grid, submodel_box, row + 1);

    add_label(grid, "Years:", row + 2);
    auto* first = year_combo_for(r.firstyear);
    auto* last = year_combo_for(r.lastyear);
    grid->Add(first, wxGBPosition(row + 2, 1), wxDefaultSpan, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "to"), wxGBPosition(row + 2, 2), wxDefaultSpan,
              wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    grid->Add(last, wxGBPosition(row + 2, 3), wxDefaultSpan, wxEXPAND);

    for (wxWindow* w : std::initializer_list<wxWindow*>{model_box, submodel_box, first, last, button})
        w->Enable(!target->builtin);
    model_boxes.push_back(model_box);
    submodel_boxes.push_back(submodel_box);
    first_year_boxes.push_back(first);
    last_year_boxes.push_back(last);
    range_buttons.push_back(button);
}

// A prefix's row: its box and the Auto Fill button that composes it.
wxTextCtrl* editmodel::add_prefix_row(wxGridBagSizer* grid, const char* label, int row, wxString& value,
                                      void (editmodel::*auto_fill)())
{
    add_label(grid, label, row);
    auto* box = new wxTextCtrl(this, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, 0,
                               wxTextValidator(wxFILTER_NONE, &value));
    add_wide(grid, box, row);
    auto* fill = new wxButton(this, wxID_ANY, "Auto Fill");
    // The member pointer lets one row builder serve both Auto Fill buttons.
    fill->Bind(wxEVT_BUTTON, [this, auto_fill](wxCommandEvent&) { (this->*auto_fill)(); });
    grid->Add(fill, wxGBPosition(row, 4));
    return box;
}

// The store category (the store's paths) and the vehicle type (those of the
// part templates, once they arrived), from `row` on.
void editmodel::build_store_and_type(wxGridBagSizer* grid, int row)
{
    add_label(grid, "*Store category:", row);
    wxArrayString stores;
    try {
        // The categories come as path and id pairs; only the paths are offered.
        const auto categories = load_store_categories();
        for (const auto& [path, id] : categories)
            stores.Add(path);
        // An older record may hold the category's id: it is shown, and kept, as its path.
        target->store_category = store_category_path(target->store_category, categories);
    } catch (const std::exception&) {
        // An unreadable store reply offers no store categories.
    }
    store_box = text_combo_for(target->store_category, stores);
    add_wide(grid, store_box, row);

    add_label(grid, "*Vehicle Type:", row + 1);
    // Before the vehicle types arrive the box has no choices; the arrival handler fills it then.
    vehicle_type_box = text_combo_for(target->vehicle_type, vehicle_types_ ? *vehicle_types_ : wxArrayString());
    add_wide(grid, vehicle_type_box, row + 1);
}

void editmodel::lookup(const wxString& make, const wxString& model_name, const std::optional<wxString>& submodel,
                       std::function<void(const std::set<wxString>&, platform::edit_mark asked)> use)
{
    // The count covers every lookup still out, so the waiting text stays until the last one ends.
    ++pending_;
    show_status();
    const unsigned generation = generation_;
    // The edit mark taken at asking time is handed to use along with the values.
    const platform::edit_mark asked = platform::edits_mark();
    platform::run_off_gui_thread<std::set<wxString>>(
        this, [make, model_name, submodel] { return compatibility_lookup(make, model_name, submodel); },
        [this, generation, use, asked](const std::set<wxString>& values) {
            // The count drops before the generation check, so a stale result still ends its wait.
            lookup_done();
            if (generation != generation_)
                return;
            use(values, asked);
            // What the lookup filled in is the model's now, also when the
            // dialog is shown (and its boxes filled from the model) later.
            TransferDataFromWindow();
        },
        [this](const std::string& error) {
            // Told in the dialog the seller looks at, an outage too, never
            // in a box beside it as well.
            failure_ = wxString::FromUTF8(platform::take_failure_words(error));
            lookup_done();
        });
}

void editmodel::lookup_done()
{
    --pending_;
    show_status();
}

void editmodel::show_status()
{
    if (!status_)
        return;
    // While any lookup is out, the waiting text wins; otherwise the last failure, or nothing,
    // shows.
    status_->SetLabel(pending_ > 0 ? wxString("Asking eBay for the vehicles...") : failure_);
    Layout();
}

void editmodel::fill_makes(const std::set<wxString>& values)
{
    // The makes are kept so that build_make offers them again after a rebuild.
    makes = values;
    refill(make_box, makes);
}

void editmodel::on_make()
{
    // Reads the boxes into the target first, so the lookup asks for the make as it is typed now.
    TransferDataFromWindow();
    // A name eBay does not list (or no list at all) stays as typed.
    lookup(target->make, wxString(), std::nullopt, [this](const std::set<wxString>& models, platform::edit_mark) {
        // Every line's model box gets the same models of the make.
        for (wxComboBox* box : model_boxes)
            refill(box, models);
    });
}

void editmodel::on_model(size_t range)
{
    TransferDataFromWindow();
    // Guards against a line index that is no longer in the target.
    if (range >= target->ranges.size())
        return;
    lookup(target->make, target->ranges[range].name, std::nullopt,
           [this, range](const std::set<wxString>& submodels, platform::edit_mark) {
               refill(submodel_boxes[range], submodels);
               // Once the submodels are in, the years of the line's current submodel are asked for
               // next.
               on_submodel(range);
           });
}

void editmodel::on_submodel(size_t range)
{
    TransferDataFromWindow();
    if (range >= target->ranges.size())
        return;
    const modelrange& r = target->ranges[range];
    lookup(target->make, r.name, r.submodel, [this, range](const std::set<wxString>& years, platform::edit_mark asked) {
        // A blank year the seller left alone meanwhile becomes the earliest
        // or the latest one.
        auto fill = [&years, asked](wxComboBox* box, bool earliest) {
            refill(box, years);
            // Only a blank box gets a proposal; a year already typed or chosen stays.
            if (years.empty() || !box->GetValue().empty())
                return;
            // The set is ascending, so index 0 is the earliest year and size - 1 the latest: years
            // {1990, 1991, 1992} propose 1990 and 1992.
            platform::propose(box, asked, [&] { box->SetSelection(earliest ? 0 : static_cast<int>(years.size()) - 1); });
        };
        fill(first_year_boxes[range], true);
        fill(last_year_boxes[range], false);
    });
}

// The clicked button goes with the layout, so the change and the new layout
// wait until its click has been handled.
void editmodel::on_add_range()
{
    TransferDataFromWindow();
    CallAfter([this] {
        // The boxes are read again in the deferred call to keep edits made between the click and
        // this call; build() recreates the boxes from the target, so anything not yet read back
        // would be lost.
        TransferDataFromWindow();
        target->ranges.emplace_back();
        build();
    });
}

void editmodel::on_delete_range(size_t range)
{
    TransferDataFromWindow();
    CallAfter([this, range] {
        TransferDataFromWindow();
        // The index is checked again, as the lines may have changed before the deferred call runs.
        if (range < target->ranges.size())
            target->ranges.erase(target->ranges.begin() + static_cast<std::ptrdiff_t>(range));
        build();
    });
}

void editmodel::on_auto_fill_title()
{
    TransferDataFromWindow();
    // The prefix is composed from the target as just read back, then shown in the box; the target
    // field takes it at the next read-back.
    title_box->SetValue(auto_fill_title(*target));
}

void editmodel::on_auto_fill_search()
{
    TransferDataFromWindow();
    search_box->SetValue(auto_fill_search(*target));
}

void editmodel::EndModal(int code)
{
    // Only OK is checked; any other code ends the dialog at once.
    if (code == wxID_OK) {
        // Every range needs its name and years, not only the first.
        const auto ranges_lack = [this](auto&& missing) {
            return std::any_of(target->ranges.begin(), target->ranges.end(), missing);
        };
        const bool no_name = ranges_lack([](const modelrange& r) { return r.name.empty(); });
        const bool no_years = ranges_lack([](const modelrange& r) { return r.firstyear == 0 || r.lastyear == 0; });
        // The first missing field in this order is the one reported: a make with a line lacking
        // years gives "Years are required."
        const char* problem = target->make.empty()       ? "Make is required."
                              : no_name                  ? "Model is required."
                              : no_years                 ? "Years are required."
                              : target->title.empty()    ? "Title prefix is required."
                              : target->keywords.empty() ? "Search prefix is required."
                                                         : nullptr;
        if (problem) {
            platform::message_box(problem, "Message", wxOK, this);
            // Returning without ending keeps the dialog open for the seller to complete it.
            return;
        }
    }
    wxDialog::EndModal(code);
}
