#include "editors/editpartdlg.h"

#include "core/partstore.h"
#include "core/taglists.h"
#include "core/textutil.h"
#include "ebay/storecategories.h"
#include "editors/bulkedit.h"
#include "editors/partchecks.h"
#include "editors/partchoosers.h"
#include "editors/partlabels.h"
#include "editors/partpicturesection.h"
#include "editors/partshippingsection.h"
#include "editors/partspecificssection.h"
#include "editors/storecategorypaths.h"
#include "editors/treedlg.h"
#include "platform/notices.h"
#include "platform/offthread.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/filefn.h>
#include <wx/gbsizer.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <array>
#include <functional>
#include <stdexcept>

namespace {

wxString set_or(const wxString& text, const wxString& shown)
{
    return text.empty() ? wxString("Set") : shown;
}

// A button label shows "&" as it is.
wxString literal_label(const wxString& text)
{
    wxString label = text;
    label.Replace("&", "&&");
    return label;
}

}

editpartdlg::editpartdlg(wxWindow* parent, part* target, const model* current, bool bulk)
    : wxDialog(parent, wxID_ANY, bulk ? "Bulk Edit" : "Edit Part", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX, "dialog"),
      target_(target), current_(current), bulk_(bulk), working_(*target)
{
    const bool builtin = working_.builtin;
    if (!bulk_)
        picture_file_ = working_.image_file();
    opened_title_ = working_.title;
    opened_group_ = working_.group;
    tree_ = load_category_tree();
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    auto* main = new wxBoxSizer(wxVERTICAL);

    auto label = [this](const wxString& text) { return new wxStaticText(this, wxID_ANY, text); };
    auto text_box = [this](const wxString& value) { return new wxTextCtrl(this, wxID_ANY, value); };
    const auto at_centre = wxALIGN_CENTER_VERTICAL | wxALL;

    // ---- the top grid ----
    auto* grid = new wxGridBagSizer(0, 0);
    if (!bulk_) {
        grid->Add(label("Title:"), {0, 0}, {1, 1}, at_centre, 2);
        title_box = text_box(working_.title);
        grid->Add(title_box, {0, 1}, {1, 2}, wxEXPAND | wxALL, 2);
    }
    grid->Add(label("Min. Price:"), {0, 3}, {1, 1}, at_centre, 2);
    min_price_box = text_box(price_text(working_.min_price));
    grid->Add(min_price_box, {0, 4}, {1, 1}, wxEXPAND | wxALL, 2);
    if (!bulk_) {
        picture = std::make_unique<part_picture_section>(this, picture_file_, builtin);
        grid->Add(picture->picture_button, {0, 5}, {4, 1}, wxEXPAND | wxALL, 2);
        grid->Add(picture->browse_button, {0, 6}, {1, 1}, wxEXPAND | wxALL, 2);
        grid->Add(label("Listing Title:"), {1, 0}, {1, 1}, at_centre, 2);
        listing_title_box = text_box(working_.listing_title);
        grid->Add(listing_title_box, {1, 1}, {1, 2}, wxEXPAND | wxALL, 2);
    }
    grid->Add(label("Max. Price:"), {1, 3}, {1, 1}, at_centre, 2);
    max_price_box = text_box(price_text(working_.max_price));
    grid->Add(max_price_box, {1, 4}, {1, 1}, wxEXPAND | wxALL, 2);
    if (!bulk_) {
        grid->Add(picture->capture_button, {1, 6}, {1, 1}, wxEXPAND | wxALL, 2);
        grid->Add(label("Price search words:"), {2, 0}, {1, 1}, at_centre, 2);
        keywords_box = text_box(working_.keywords);
        grid->Add(keywords_box, {2, 1}, {1, 3}, wxEXPAND | wxALL, 2);
        auto_fill_button = new wxButton(this, wxID_ANY, "Auto-Fill");
        grid->Add(auto_fill_button, {2, 4}, {1, 1}, wxEXPAND | wxALL, 2);
        grid->Add(picture->draw_button, {2, 6}, {1, 1}, wxEXPAND | wxALL, 2);
    }
    grid->Add(label("Variations:"), {3, 0}, {1, 1}, at_centre, 2);
    variations_button = new wxButton(this, wxID_ANY, literal_label(shorten_label(working_.variations)));
    grid->Add(variations_button, {3, 1}, {1, 1}, wxEXPAND | wxALL, 2);
    grid->Add(label("Group:"), {3, 2}, {1, 1}, at_centre, 2);
    group_box = text_box(working_.group);
    grid->Add(group_box, {3, 3}, {1, 1}, wxALL, 2);
    groups_button = new wxButton(this, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    grid->Add(groups_button, {3, 4}, {1, 1}, wxALL, 2);
    grid->AddGrowableCol(1, 1);
    for (int row = 0; row < 4; ++row)
        grid->AddGrowableRow(row, 1);
    main->Add(grid, 1, wxEXPAND | wxALL, 4);

    // ---- default condition and tag groups ----
    auto* choices = new wxBoxSizer(wxHORIZONTAL);
    choices->Add(label("Default condition:"), 0, at_centre, 2);
    default_condition_button =
        new wxButton(this, wxID_ANY, literal_label(set_or(working_.conditions, working_.conditions)));
    choices->Add(default_condition_button, 1, wxALL, 2);
    choices->Add(label("Tag groups:"), 0, at_centre, 2);
    tag_groups_button =
        new wxButton(this, wxID_ANY, literal_label(set_or(working_.groups, shorten_label(working_.groups))));
    choices->Add(tag_groups_button, 1, wxALL, 2);
    main->Add(choices, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);

    // ---- categories, stock location, minimum pictures ----
    auto* places = new wxBoxSizer(wxHORIZONTAL);
    places->Add(label("Category:"), 0, at_centre, 2);
    category_button = new wxButton(this, wxID_ANY, wxEmptyString);
    set_category_label(working_.category);
    places->Add(category_button, 1, wxALL, 2);
    places->Add(label("Store category:"), 0, at_centre, 2);
    // A stored store that cannot be read leaves the editor usable without it.
    std::map<wxString, std::string> store;
    try {
        store = load_store_categories();
    } catch (const std::exception& e) {
        platform::show_message(std::string("The eBay store categories kept on this computer could not be read (") +
                               e.what() + "): the editor offers none.");
    }
    wxArrayString store_paths;
    for (const auto& [path, id] : store)
        store_paths.Add(path);
    // The box shows a category the template holds by id as its path.
    working_.store_category = store_category_path(working_.store_category, store);
    store_category_box = new wxComboBox(this, wxID_ANY, working_.store_category, wxDefaultPosition, wxDefaultSize,
                                        store_paths, wxCB_DROPDOWN, wxDefaultValidator, "comboBox");
    places->Add(store_category_box, 1, wxALL, 2);
    places->Add(label("Stock location:"), 0, at_centre, 2);
    stock_location_box = text_box(working_.stock_location);
    places->Add(stock_location_box, 1, wxALL, 2);
    places->Add(label("Min. Pictures:"), 0, at_centre, 2);
    wxArrayString counts;
    if (bulk_)
        counts.Add(wxEmptyString);
    for (int n = 0; n <= 12; ++n)
        counts.Add(wxString::Format("%d", n));
    min_pictures_box = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, counts,
                                      wxCB_READONLY, wxDefaultValidator, "comboBox");
    if (bulk_)
        min_pictures_box->SetSelection(0);
    else if (working_.min_pictures >= 0 && working_.min_pictures <= 12)
        min_pictures_box->SetSelection(working_.min_pictures);
    places->Add(min_pictures_box, 0, wxALL, 2);
    main->Add(places, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);

    // ---- weight and size ----
    auto* sizes = new wxBoxSizer(wxHORIZONTAL);
    auto small_box = [&](int value) {
        auto* box = text_box(number_text(value));
        box->SetMinSize(wxSize(60, -1));
        return box;
    };
    sizes->Add(label("Weight:"), 0, at_centre, 2);
    weight_lb_box = small_box(working_.weight_major);
    sizes->Add(weight_lb_box, 0, wxALL, 2);
    sizes->Add(label("lb"), 0, at_centre, 2);
    weight_oz_box = small_box(working_.weight_minor);
    sizes->Add(weight_oz_box, 0, wxALL, 2);
    sizes->Add(label("oz   "), 1, at_centre, 2);
    sizes->Add(label("Size:"), 0, at_centre, 2);
    width_box = small_box(working_.width);
    sizes->Add(width_box, 0, wxALL, 2);
    sizes->Add(label("x"), 0, at_centre, 2);
    length_box = small_box(working_.length);
    sizes->Add(length_box, 0, wxALL, 2);
    sizes->Add(label("x"), 0, at_centre, 2);
    depth_box = small_box(working_.depth);
    sizes->Add(depth_box, 0, wxALL, 2);
    main->Add(sizes, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);

    // ---- shipping and item specifics ----
    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    specifics = std::make_unique<part_specifics_section>(this, working_.category, working_.get_specifics(), builtin);
    domestic = std::make_unique<part_shipping_section>(this, working_.domestic, false, bulk_);
    international = std::make_unique<part_shipping_section>(this, working_.international, true, bulk_);
    auto* shipping = new wxBoxSizer(wxVERTICAL);
    shipping->Add(domestic->box(), 0, wxEXPAND | wxBOTTOM, 4);
    shipping->Add(international->box(), 0, wxEXPAND);
    lower->Add(shipping, 0, wxEXPAND | wxRIGHT, 4);
    lower->Add(specifics->box(), 1, wxEXPAND);
    main->Add(lower, 0, wxEXPAND | wxALL, 4);

    main->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(main);

    // ---- what a built-in template may not change; disabled buttons do nothing ----
    if (builtin) {
        for (wxWindow* w : std::initializer_list<wxWindow*>{
                 title_box, listing_title_box, keywords_box, auto_fill_button, min_price_box, max_price_box,
                 variations_button, group_box, groups_button, default_condition_button, tag_groups_button,
                 category_button, weight_lb_box, weight_oz_box, width_box, length_box, depth_box})
            if (w)
                w->Disable();
        return;
    }
    if (auto_fill_button)
        auto_fill_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_auto_fill(); });
    category_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_category(); });
    variations_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_variations(); });
    groups_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_groups(); });
    default_condition_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_default_condition(); });
    tag_groups_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_tag_groups(); });
}

editpartdlg::~editpartdlg() = default;

void editpartdlg::set_category_label(const wxString& category)
{
    category_label_ = category_label_of(category, tree_);
    category_button->SetLabel(category_label_);
}

void editpartdlg::on_auto_fill()
{
    if (title_box && keywords_box)
        keywords_box->SetValue(title_box->GetValue());
}

void editpartdlg::on_category()
{
    treedlg chooser;
    if (chooser.ShowModal() != wxID_OK)
        return;
    set_category_label(wxString::Format("%d", chooser.category));
    Layout();
}

// The catalogue lists a chooser offers may have to be downloaded first: they
// are fetched off the GUI thread while the button that asked is disabled and
// the busy cursor shows, and the chooser opens once they are at hand (while
// the dialog lives). A failed download is reported as a handler's error.
template <class T>
void editpart_fetch_then(wxWindow* dialog, wxButton* button, std::function<T()> fetch, std::function<void(T&)> show)
{
    button->Disable();
    wxWeakRef<wxButton> weak_button(button);
    auto enable = [weak_button] {
        if (weak_button)
            weak_button->Enable();
    };
    platform::run_off_gui_thread<T>(
        dialog, std::move(fetch),
        [enable, show = std::move(show)](T& lists) {
            enable();
            show(lists);
        },
        [enable](const std::string& error) {
            enable();
            throw std::runtime_error(error);
        },
        {.busy_cursor = true});
}

void editpartdlg::on_variations()
{
    const wxString title = working_.title;
    editpart_fetch_then<std::vector<wxString>>(
        this, variations_button,
        [title] {
            parts_ref parts = get_parts(false);
            return variation_choices(*parts, title);
        },
        [this](std::vector<wxString>& choices) { choose_variations(choices); });
}

void editpartdlg::choose_variations(const std::vector<wxString>& choices)
{
    wxArrayString items;
    for (const wxString& c : choices)
        items.Add(c);
    wxArrayInt selected;
    for (int i : variation_selection(choices, working_.variations))
        selected.Add(i);
    if (wxGetSelectedChoices(selected, "Select variations:", "Partwright", items, this, -1, -1, true, 200, 150) < 0)
        return;
    wxArrayString titles;
    for (int i : selected)
        titles.Add(items[i]);
    working_.variations = join_list(titles, ",");
    variations_button->SetLabel(literal_label(shorten_label(working_.variations)));
    Layout();
}

void editpartdlg::on_groups()
{
    const wxString typed = group_box->GetValue();
    editpart_fetch_then<std::vector<wxString>>(
        this, groups_button,
        [typed] {
            parts_ref parts = get_parts(false);
            return group_choices(typed, *parts);
        },
        [this](std::vector<wxString>& choices) { choose_groups(choices); });
}

void editpartdlg::choose_groups(const std::vector<wxString>& choices)
{
    wxArrayString items;
    for (const wxString& c : choices)
        items.Add(c);
    wxArrayInt selected;
    if (wxGetSelectedChoices(selected, "Select groups:", "Partwright", items, this, -1, -1, true, 200, 150) < 0)
        return;
    wxArrayString groups;
    for (int i : selected)
        groups.Add(items[i]);
    group_box->SetValue(groups_box_text(groups));
}

void editpartdlg::on_default_condition()
{
    editpart_fetch_then<std::vector<tag>>(this, default_condition_button, [] { return get_conditions(); },
                                          [this](std::vector<tag>& conditions) { choose_default_condition(conditions); });
}

void editpartdlg::choose_default_condition(const std::vector<tag>& conditions)
{
    std::vector<wxString> titles;
    wxArrayString items;
    for (const tag& c : conditions) {
        titles.push_back(c.title);
        items.Add(c.title);
    }
    wxSingleChoiceDialog chooser(this, "Select default condition:", "Partwright", items);
    if (!items.empty())
        chooser.SetSelection(default_condition_choice(titles, working_.conditions));
    if (chooser.ShowModal() != wxID_OK || items.empty())
        return;
    working_.conditions = chooser.GetStringSelection();
    default_condition_button->SetLabel(literal_label(working_.conditions));
    Layout();
}

void editpartdlg::on_tag_groups()
{
    using lists = std::array<std::vector<tag>, 3>;
    editpart_fetch_then<lists>(
        this, tag_groups_button, [] { return lists{get_conditions(), get_tags(), get_damages()}; },
        [this](lists& l) { choose_tag_groups(l[0], l[1], l[2]); });
}

void editpartdlg::choose_tag_groups(const std::vector<tag>& conditions, const std::vector<tag>& tags,
                                    const std::vector<tag>& damages)
{
    const auto columns = tag_group_columns(conditions, tags, damages);
    const wxArrayString current = split_list(working_.groups);
    wxDialog chooser(this, wxID_ANY, "Partwright > " + working_.title + " > Tag groups", wxDefaultPosition,
                     wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog");
    auto* grid = new wxGridBagSizer(1, 1);
    grid->Add(new wxStaticText(&chooser, wxID_ANY, "Select relevant tag groups:"), {0, 0}, {1, 3});
    std::vector<wxCheckBox*> boxes;
    int lowest = 1;
    for (int column = 0; column < 3; ++column) {
        int row = 2;
        for (const wxString& group : columns[column]) {
            auto* box = new wxCheckBox(&chooser, wxID_ANY, literal_label(group));
            box->SetValue(current.Index(group, true) != wxNOT_FOUND);
            grid->Add(box, {row, column});
            boxes.push_back(box);
            lowest = std::max(lowest, row);
            ++row;
        }
    }
    grid->Add(chooser.CreateStdDialogButtonSizer(wxOK | wxCANCEL), {lowest + 1, 0}, {1, 3}, wxEXPAND);
    chooser.SetSizerAndFit(grid);
    if (chooser.ShowModal() != wxID_OK)
        return;
    wxArrayString chosen;
    std::size_t i = 0;
    for (int column = 0; column < 3; ++column)
        for (const wxString& group : columns[column])
            if (boxes[i++]->GetValue())
                chosen.Add(group);
    working_.groups = join_list(chosen, ",");
    tag_groups_button->SetLabel(literal_label(working_.groups));
    Layout();
}

bool editpartdlg::read_boxes()
{
    if (title_box)
        working_.title = title_box->GetValue();
    if (listing_title_box)
        working_.listing_title = listing_title_box->GetValue();
    if (keywords_box)
        working_.keywords = keywords_box->GetValue();
    working_.group = group_box->GetValue();
    working_.store_category = store_category_box->GetValue();
    working_.stock_location = stock_location_box->GetValue();
    if (!domestic->read_rows() || !international->read_rows())
        return false;
    const auto refuse = [this](wxWindow* box, const char* message) {
        box->SetFocus();
        wxMessageBox(message, "Message", wxOK | wxCENTRE, this);
        return false;
    };
    const struct {
        wxTextEntry* text;
        wxWindow* box;
        int* count;
        const char* message;
    } counts[] = {
        {weight_lb_box, weight_lb_box, &working_.weight_major, "Weight is invalid."},
        {weight_oz_box, weight_oz_box, &working_.weight_minor, "Weight is invalid."},
        {width_box, width_box, &working_.width, "Width is invalid."},
        {length_box, length_box, &working_.length, "Length is invalid."},
        {depth_box, depth_box, &working_.depth, "Depth is invalid."},
        {min_pictures_box, min_pictures_box, &working_.min_pictures, "Min. Pictures is invalid."},
    };
    for (const auto& c : counts)
        if (!read_count_text(c.text->GetValue(), bulk_, *c.count))
            return refuse(c.box, c.message);
    for (auto [box, price] : {std::pair{min_price_box, &working_.min_price}, std::pair{max_price_box, &working_.max_price}})
        if (!read_price_text(box->GetValue(), bulk_, *price))
            return refuse(box, "Price is invalid.");
    if (!category_label_.empty())
        working_.category = category_text_of(category_label_, tree_);
    return true;
}

void editpartdlg::EndModal(int code)
{
    if (code != wxID_OK) {
        wxDialog::EndModal(code);
        return;
    }
    // A picture still being made is waited for: OK keeps it.
    if (picture && picture->making_picture()) {
        picture->when_made([this, code] {
            if (IsModal())
                EndModal(code);
        });
        return;
    }
    if (!read_boxes())
        return;
    part accepted = working_;
    if (!bulk_) {
        // Options without a service (a bulk edit can store such a first
        // option) go before the checks, which see what OK will store. The
        // rows keep their places in the options while the editor stays open.
        clean_shipping_options(accepted.domestic.options);
        clean_shipping_options(accepted.international.options);
        if (const wxString problem = check_part(accepted); !problem.empty()) {
            wxMessageBox(problem, "Message", wxOK | wxCENTRE, this);
            return;
        }
    }
    // In bulk mode the identifiers filled in go to every template (apply_bulk_edit).
    accepted.specifics = collect_specifics(specifics->texts());
    accepted.specifics_json = nlohmann::json::array();
    // The caller's check, before the editor closes: a refused edit keeps
    // everything the seller did in it (a picture just taken, too).
    if (ok_check_) {
        if (const wxString problem = ok_check_(accepted); !problem.empty()) {
            wxMessageBox(problem, "Message", wxOK | wxCENTRE, this);
            return;
        }
    }
    working_.domestic.options = accepted.domestic.options;
    working_.international.options = accepted.international.options;
    // The picture files move only once the caller took the edit (place_picture).
    picture_pending_ = !bulk_;
    *target_ = accepted;
    wxDialog::EndModal(code);
}

void editpartdlg::set_ok_check(std::function<wxString(const part& edited)> check)
{
    ok_check_ = std::move(check);
}

bulk_shipping_types editpartdlg::chosen_shipping_types() const
{
    return {domestic->chosen_flat(), international->chosen_flat()};
}

void editpartdlg::place_picture()
{
    if (!picture_pending_)
        return;
    picture_pending_ = false;
    // The new picture takes the old one's place; the picture address is
    // dropped only once the file is there, so a failed copy loses nothing.
    if (picture && !picture->new_picture().empty() &&
        install_picture(picture->new_picture(), to_utf8(picture_file_)))
        target_->image.clear();
    // The picture follows a change of the title or group. When it cannot
    // (a file of that name is there), the template keeps the name of its
    // picture, and the seller is told.
    const wxString file = target_->image_file();
    if (file == picture_file_ || !wxFileExists(picture_file_) || move_picture(to_utf8(picture_file_), to_utf8(file)))
        return;
    target_->title = opened_title_;
    target_->group = opened_group_;
    wxMessageBox(picture_kept_text(file, *target_), "Message", wxOK | wxCENTRE, this);
}
