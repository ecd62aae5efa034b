/*
 * Builds the part template editor as one vertical sizer of sections, each creating its controls
 * over fields of working_ and registering in bound_ a reader that OK runs later. The chooser
 * buttons fetch their lists off the GUI thread through editpart_fetch_then, then open a modal
 * chooser that writes into working_ or a box and relabels the button. On OK, EndModal reads the
 * boxes stage by stage, cleans and checks a further copy, and runs the caller's check. Only then
 * does it write the target and mark the picture pending for take_accepted_picture.
 */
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
#include "platform/messageboxes.h"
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
#include <map>
#include <stdexcept>
#include <string>

namespace {

// Returns "Set" for an empty text and otherwise the shown text, so a button over an empty value
// still has a label to click; an empty groups list gives "Set", while "A,B" gives whatever the
// caller passed as shown.
wxString set_or(const wxString& text, const wxString& shown)
{
    return text.empty() ? wxString("Set") : shown;
}

// A button label shows "&" as it is.
wxString literal_label(const wxString& text)
{
    wxString label = text;
    // Doubling each ampersand stops the toolkit from taking it as a mnemonic marker: "Nuts &
    // Bolts" becomes "Nuts && Bolts" and displays with a single ampersand.
    label.Replace("&", "&&");
    return label;
}

}

// The editor works on working_, a copy of *target, and writes the target only in EndModal after
// every check has passed.
editpartdlg::editpartdlg(wxWindow* parent, part* target, const model* current, bool bulk)
    : wxDialog(parent, wxID_ANY, bulk ? "Bulk Edit" : "Edit Part", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX, "dialog"),
      target_(target), current_(current), bulk_(bulk), working_(*target)
{
    // The opening picture file, title and group are captured here so take_accepted_picture reports
    // what the template held when the editor opened, whatever the user types later.
    if (!bulk_)
        picture_file_ = working_.image_file();
    opened_title_ = working_.title;
    opened_group_ = working_.group;
    // The tree is loaded before any section is built because set_category_label and the category
    // reader bound in build_places both look labels up in tree_.
    tree_ = load_category_tree();
    // The extended style makes the dialog's validation and data transfer reach controls inside
    // nested children too.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    build_sections();
}

void editpartdlg::build_sections()
{
    // The sizer belongs to the dialog before the sections are built: a
    // section that throws leaves it to the dialog's destruction.
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);
    // Sections push their readers into bound_ in build order, so within a stage the first refusal
    // OK reports belongs to the topmost refusing box.
    build_names_and_prices(main);
    build_condition_choices(main);
    build_places(main);
    build_weight_and_size(main);
    build_shipping_and_specifics(main);
    // The standard buttons close through the overridden EndModal, which does all the reading and
    // checking.
    main->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 4);
    // Fits the dialog to its sections and makes that size its minimum.
    main->SetSizeHints(this);
}

wxStaticText* editpartdlg::new_label(const wxString& text)
{
    return new wxStaticText(this, wxID_ANY, text);
}

wxButton* editpartdlg::action_button(const wxString& label, void (editpartdlg::*action)(), long style)
{
    auto* button = new wxButton(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, style);
    // working_.builtin is read once at build time, so a button's state follows the template as it
    // was when the editor opened.
    if (working_.builtin)
        button->Disable();
    else
        button->Bind(wxEVT_BUTTON, [this, action](wxCommandEvent&) { (this->*action)(); });
    return button;
}

void editpartdlg::fixed_when_builtin(std::initializer_list<wxWindow*> controls)
{
    if (!working_.builtin)
        return;
    // Null entries are controls the current mode never created, such as the title box in bulk
    // mode.
    for (wxWindow* w : controls)
        if (w)
            w->Disable();
}

// The grid at the top: the title, listing title and price search words (not
// in bulk mode) beside the prices and the picture's buttons; the variations
// and the group below.
void editpartdlg::build_names_and_prices(wxSizer* main)
{
    auto* grid = new wxGridBagSizer(0, 0);
    main->Add(grid, 1, wxEXPAND | wxALL, 4);
    const auto add_label = [&](const wxString& text, wxGBPosition at) {
        grid->Add(new_label(text), at, {1, 1}, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    };
    const auto add = [&](wxWindow* control, wxGBPosition at, wxGBSpan span = {1, 1}, int flags = wxEXPAND | wxALL) {
        grid->Add(control, at, span, flags, 2);
    };
    // A labelled box from the first column, or a price from the fourth.
    const auto add_text = [&](const wxString& text, wxString& value, int row, int columns) {
        add_label(text, {row, 0});
        wxTextCtrl* box = text_box_for(value);
        // The column span decides how far right a box reaches: the title and listing title cover
        // columns 1 and 2, leaving column 3 for the price labels, while the search words cover 1
        // to 3 and leave column 4 to Auto-Fill.
        add(box, {row, 1}, {1, columns});
        return box;
    };
    // The price's name (its label without the colon) names it in a refusal.
    const auto add_price = [&](const char* name, money& value, int row) {
        add_label(wxString(name) + ":", {row, 3});
        wxTextCtrl* box = price_box_for(value, name);
        add(box, {row, 4});
        return box;
    };
    if (!bulk_)
        title_box = add_text("Title:", working_.title, 0, 2);
    min_price_box = add_price("Min. Price", working_.min_price, 0);
    if (!bulk_) {
        // The picture section gets the picture file captured in the constructor; its picture
        // button spans four rows in column 5, and its other buttons stack in column 6.
        picture = std::make_unique<part_picture_section>(this, picture_file_, working_.title, working_.builtin);
        add(picture->picture_button, {0, 5}, {4, 1});
        add(picture->browse_button, {0, 6});
        listing_title_box = add_text("Listing Title:", working_.listing_title, 1, 2);
    }
    max_price_box = add_price("Max. Price", working_.max_price, 1);
    if (!bulk_) {
        add(picture->capture_button, {1, 6});
        keywords_box = add_text("Price search words:", working_.keywords, 2, 3);
        auto_fill_button = action_button("Auto-Fill", &editpartdlg::on_auto_fill);
        add(auto_fill_button, {2, 4});
        add(picture->draw_button, {2, 6});
    }
    // The variations and group row exists in both modes, so these controls are never null.
    add_label("Variations:", {3, 0});
    variations_button =
        action_button(literal_label(shorten_label(working_.variations)), &editpartdlg::on_variations);
    add(variations_button, {3, 1});
    add_label("Group:", {3, 2});
    group_box = text_box_for(working_.group);
    // Plain wxALL without wxEXPAND keeps the group box and its "..." button at their natural size.
    add(group_box, {3, 3}, {1, 1}, wxALL);
    groups_button = action_button("...", &editpartdlg::on_groups, wxBU_EXACTFIT);
    add(groups_button, {3, 4}, {1, 1}, wxALL);
    if (!bulk_)
        main->Add(picture->waiting_text, 0, wxLEFT | wxRIGHT | wxALIGN_RIGHT, 6);
    // Only column 1 widens with the dialog and the four rows share extra height equally, so added
    // width goes to the first column's boxes.
    grid->AddGrowableCol(1, 1);
    for (int row = 0; row < 4; ++row)
        grid->AddGrowableRow(row, 1);
    fixed_when_builtin({title_box, listing_title_box, keywords_box, min_price_box, max_price_box, group_box});
}

// The default condition and the tag groups.
void editpartdlg::build_condition_choices(wxSizer* main)
{
    auto* choices = new wxBoxSizer(wxHORIZONTAL);
    main->Add(choices, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    choices->Add(new_label("Default condition:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    // The default condition button shows the whole condition, or "Set" when none is stored,
    // whereas the tag groups button below shows a shortened list.
    default_condition_button = action_button(literal_label(set_or(working_.conditions, working_.conditions)),
                                             &editpartdlg::on_default_condition);
    choices->Add(default_condition_button, 1, wxALL, 2);
    choices->Add(new_label("Tag groups:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    tag_groups_button = action_button(literal_label(set_or(working_.groups, shorten_label(working_.groups))),
                                      &editpartdlg::on_tag_groups);
    choices->Add(tag_groups_button, 1, wxALL, 2);
}

// The eBay category, the store category, the stock location and the
// minimum pictures: the last three a built-in template may change.
void editpartdlg::build_places(wxSizer* main)
{
    auto* places = new wxBoxSizer(wxHORIZONTAL);
    main->Add(places, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    places->Add(new_label("Category:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    // The button starts with no label; set_category_label fills both its label and category_label_
    // from working_.category on the next line.
    category_button = action_button(wxEmptyString, &editpartdlg::on_category);
    set_category_label(working_.category);
    places->Add(category_button, 1, wxALL, 2);
    // The category reader runs at the text stage and never refuses. It turns the button's label
    // back into category text through tree_, and writes it only when a label exists, so an empty
    // label leaves working_.category as it was.
    bound_.push_back({read_stage::text, category_button, [this] {
                          if (!category_label_.empty())
                              working_.category = category_text_of(category_label_, tree_);
                          return std::string();
                      }});
    places->Add(new_label("Store category:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    // A stored store that cannot be read leaves the editor usable without it.
    std::map<wxString, std::string> store;
    try {
        store = load_store_categories();
    } catch (const std::exception& e) {
        platform::show_message(std::string("The eBay store categories kept on this computer could not be read (") +
                               e.what() + "): the editor offers none.");
    }
    // The drop-down offers the store paths only; the map is passed on to store_category_path to
    // turn a stored category into its path.
    wxArrayString store_paths;
    for (const auto& [path, id] : store)
        store_paths.Add(path);
    // The box shows a category the template holds by id as its path.
    working_.store_category = store_category_path(working_.store_category, store);
    store_category_box = new wxComboBox(this, wxID_ANY, working_.store_category, wxDefaultPosition, wxDefaultSize,
                                        store_paths, wxCB_DROPDOWN, wxDefaultValidator, "comboBox");
    // The reader copies the box's text as typed, so a path not in the list is kept too.
    bind_text(store_category_box, working_.store_category);
    places->Add(store_category_box, 1, wxALL, 2);
    places->Add(new_label("Stock location:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    stock_location_box = text_box_for(working_.stock_location);
    places->Add(stock_location_box, 1, wxALL, 2);
    places->Add(new_label("Min. Pictures:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    wxArrayString counts;
    // In bulk mode an empty first entry stands for unchanged, so index n means count n - 1 there,
    // while outside bulk mode index n is the count n.
    if (bulk_)
        counts.Add(wxEmptyString);
    for (int n = 0; n <= 12; ++n)
        counts.Add(wxString::Format("%d", n));
    min_pictures_box = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, counts,
                                      wxCB_READONLY, wxDefaultValidator, "comboBox");
    // Bulk mode starts on the empty entry. A stored count outside 0 to 12 leaves no selection, so
    // 15, for example, opens as an empty box.
    if (bulk_)
        min_pictures_box->SetSelection(0);
    else if (working_.min_pictures >= 0 && working_.min_pictures <= 12)
        min_pictures_box->SetSelection(working_.min_pictures);
    // The combo box is both the window focused on refusal and the text source read as a whole
    // number at the count stage.
    bind_count(min_pictures_box, min_pictures_box, working_.min_pictures, "Min. Pictures is invalid.");
    places->Add(min_pictures_box, 0, wxALL, 2);
}

// The package's weight and size.
void editpartdlg::build_weight_and_size(wxSizer* main)
{
    auto* sizes = new wxBoxSizer(wxHORIZONTAL);
    main->Add(sizes, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    const auto add_label = [&](const wxString& text, int proportion = 0) {
        sizes->Add(new_label(text), proportion, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    };
    const auto add_box = [&](wxTextCtrl* box) {
        sizes->Add(box, 0, wxALL, 2);
        return box;
    };
    add_label("Weight:");
    // Both weight boxes share one refusal text, so a bad pound or ounce value gives the same
    // message.
    weight_lb_box = add_box(count_box_for(working_.weight_major, "Weight is invalid."));
    add_label("lb");
    weight_oz_box = add_box(count_box_for(working_.weight_minor, "Weight is invalid."));
    // Proportion 1 lets this label take the spare width, which separates the weight fields from
    // the size fields.
    add_label("oz   ", 1);
    add_label("Size:");
    width_box = add_box(count_box_for(working_.width, "Width is invalid."));
    add_label("x");
    length_box = add_box(count_box_for(working_.length, "Length is invalid."));
    add_label("x");
    depth_box = add_box(count_box_for(working_.depth, "Depth is invalid."));
    fixed_when_builtin({weight_lb_box, weight_oz_box, width_box, length_box, depth_box});
}

// The domestic and international shipping beside the item specifics.
void editpartdlg::build_shipping_and_specifics(wxSizer* main)
{
    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    main->Add(lower, 0, wxEXPAND | wxALL, 4);
    // The specifics section receives working_.category as it is now; choosing another category
    // changes only the button's label until OK reads it.
    specifics = std::make_unique<part_specifics_section>(this, working_.category, working_.get_specifics(),
                                                         working_.builtin);
    domestic = std::make_unique<part_shipping_section>(this, working_.domestic, false, bulk_);
    international = std::make_unique<part_shipping_section>(this, working_.international, true, bulk_);
    auto* shipping = new wxBoxSizer(wxVERTICAL);
    // The shipping column keeps its natural width while the specifics box takes the rest of the
    // row.
    shipping->Add(domestic->box(), 0, wxEXPAND | wxBOTTOM, 4);
    shipping->Add(international->box(), 0, wxEXPAND);
    lower->Add(shipping, 0, wxEXPAND | wxRIGHT, 4);
    lower->Add(specifics->box(), 1, wxEXPAND);
}

wxTextCtrl* editpartdlg::text_box_for(wxString& value)
{
    // The reader holds a reference to value, so value must live as long as the dialog; every
    // caller passes a field of working_.
    auto* box = new wxTextCtrl(this, wxID_ANY, value);
    bind_text(box, value);
    return box;
}

wxTextCtrl* editpartdlg::count_box_for(int& value, const char* refusal)
{
    auto* box = new wxTextCtrl(this, wxID_ANY, number_text(value));
    // A 60-pixel minimum width keeps short numbers readable in the horizontal row.
    box->SetMinSize(wxSize(60, -1));
    bind_count(box, box, value, refusal);
    return box;
}

wxTextCtrl* editpartdlg::price_box_for(money& value, const char* name)
{
    auto* box = new wxTextCtrl(this, wxID_ANY, price_text(value));
    // Prices are read last. The reader gets the price's name so its refusal can say which price
    // failed, and bulk_ is passed through to read_price_text.
    bound_.push_back({read_stage::price, box,
                      [this, box, &value, name] { return read_price_text(box->GetValue(), bulk_, value, name); }});
    return box;
}

void editpartdlg::bind_text(wxTextEntry* box, wxString& value)
{
    // Text readers pass a null window because they never refuse, and read_bound touches the window
    // only after a refusal.
    bound_.push_back({read_stage::text, nullptr, [box, &value] {
                          value = box->GetValue();
                          return std::string();
                      }});
}

void editpartdlg::bind_count(wxWindow* window, wxTextEntry* box, int& value, const char* refusal)
{
    bound_.push_back({read_stage::count, window, [this, box, &value, refusal] {
                          // An empty string means the box was read; otherwise the refusal given to
                          // count_box_for or bind_count is returned for read_bound to show.
                          return read_count_text(box->GetValue(), bulk_, value) ? std::string() : std::string(refusal);
                      }});
}

// The destructor is defined here, where the section types are complete, so the unique_ptr members
// can destroy them.
editpartdlg::~editpartdlg() = default;

void editpartdlg::set_category_label(const wxString& category)
{
    // category_label_ keeps the label with its tree lookup, and the bound reader converts that
    // label back when OK is pressed.
    category_label_ = category_label_of(category, tree_);
    category_button->SetLabel(category_label_);
}

void editpartdlg::on_auto_fill()
{
    // Both boxes exist only outside bulk mode, so Auto-Fill does nothing there.
    if (title_box && keywords_box)
        keywords_box->SetValue(title_box->GetValue());
}

void editpartdlg::on_category()
{
    treedlg chooser;
    if (chooser.ShowModal() != wxID_OK)
        return;
    // The chosen number is formatted as text, 6030 becoming "6030", before it is looked up as a
    // label; working_.category itself changes only when OK reads the button.
    set_category_label(wxString::Format("%d", chooser.category));
    // The new label can change the button's width, so the sizers are laid out again.
    Layout();
}

// The catalogue lists a chooser offers may have to be downloaded first: they
// are fetched off the GUI thread while the button that asked is disabled and
// the busy cursor shows, and the chooser opens once they are at hand (while
// the dialog lives). A failed download is reported as a handler's error.
template <class T>
void editpart_fetch_then(wxWindow* dialog, wxButton* button, std::function<T()> fetch, std::function<void(T&)> show)
{
    // Disabling the button stops a second fetch from starting while one is in flight.
    button->Disable();
    // The weak reference lets the enable step do nothing when the button was destroyed with the
    // dialog before the fetch finished.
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
            // The button is enabled before the throw, so after the failure is reported the user
            // can click again.
            enable();
            throw std::runtime_error(error);
        },
        {.busy_cursor = true});
}

void editpartdlg::on_variations()
{
    // The title is copied on the GUI thread so the fetch, which runs off it, never reads working_.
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
    // variation_selection gives the indices of the stored variations within choices, which start
    // checked.
    for (int i : variation_selection(choices, working_.variations))
        selected.Add(i);
    // A negative result means Cancel, leaving the variations untouched; 200 and 150 are the
    // chooser's width and height.
    if (wxGetSelectedChoices(selected, "Select variations:", "Partwright", items, this, -1, -1, true, 200, 150) < 0)
        return;
    wxArrayString titles;
    for (int i : selected)
        titles.Add(items[i]);
    // The chosen titles are stored comma-joined, and the button shows them shortened.
    working_.variations = join_list(titles, ",");
    variations_button->SetLabel(literal_label(shorten_label(working_.variations)));
    Layout();
}

void editpartdlg::on_groups()
{
    // The text typed so far is read here on the GUI thread and handed by value to the fetch.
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
    // Unlike the variations chooser, no group starts checked.
    if (wxGetSelectedChoices(selected, "Select groups:", "Partwright", items, this, -1, -1, true, 200, 150) < 0)
        return;
    wxArrayString groups;
    for (int i : selected)
        groups.Add(items[i]);
    // Only the box changes here; its text-stage reader copies the box into working_.group when OK
    // is pressed.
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
    // The stored condition is preselected only when there are items. With an empty list, OK is
    // ignored and the stored condition is kept.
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
    // tag_group_columns yields three columns of group names, built from the conditions, tags and
    // damages.
    const auto columns = tag_group_columns(conditions, tags, damages);
    // Each box starts checked when its group is among the stored ones; the true passed to Index
    // makes that comparison case-sensitive.
    const wxArrayString current = split_list(working_.groups);
    wxDialog chooser(this, wxID_ANY, "Partwright > " + working_.title + " > Tag groups", wxDefaultPosition,
                     wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog");
    auto* grid = new wxGridBagSizer(1, 1);
    grid->Add(new wxStaticText(&chooser, wxID_ANY, "Select relevant tag groups:"), {0, 0}, {1, 3});
    std::vector<wxCheckBox*> boxes;
    // Boxes start in row 2, below the prompt. lowest tracks the deepest row used, so with 3, 5 and
    // 2 groups the columns reach rows 4, 6 and 3 and the buttons go on row 7; with no groups at
    // all they go on row 2.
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
    // The boxes were created in the same column-then-group order, so one running index pairs each
    // group with its box.
    std::size_t i = 0;
    for (int column = 0; column < 3; ++column)
        for (const wxString& group : columns[column])
            if (boxes[i++]->GetValue())
                chosen.Add(group);
    // The button now shows the whole joined list.
    working_.groups = join_list(chosen, ",");
    tag_groups_button->SetLabel(literal_label(working_.groups));
    Layout();
}

bool editpartdlg::read_boxes()
{
    // Texts are read first and never refuse. Then each shipping side reads its rows, and the first
    // refused rate box is focused and its message shown.
    read_bound(read_stage::text);
    for (part_shipping_section* side : {domestic.get(), international.get()}) {
        if (const part_shipping_section::refused_rate refused = side->read_rows(); refused.box) {
            refused.box->SetFocus();
            platform::message_box(refused.message, "Message", wxOK | wxCENTRE, this);
            return false;
        }
    }
    // The && stops at the first stage that refuses, so prices are read only after every whole
    // number was accepted.
    return read_bound(read_stage::count) && read_bound(read_stage::price);
}

bool editpartdlg::read_bound(read_stage stage)
{
    // Readers run in the order they were bound. The first refusal stops the loop, so later readers
    // of that stage stay unread.
    for (const bound_box& bound : bound_) {
        if (bound.stage != stage)
            continue;
        const std::string refusal = bound.read();
        if (refusal.empty())
            continue;
        // Only count and price readers can refuse, and both carry their window, so window is set
        // whenever this line runs.
        bound.window->SetFocus();
        platform::message_box(wxString::FromUTF8(refusal), "Message", wxOK | wxCENTRE, this);
        return false;
    }
    return true;
}

void editpartdlg::EndModal(int code)
{
    // Any code other than OK closes without reading a box, so the target keeps its values.
    if (code != wxID_OK) {
        wxDialog::EndModal(code);
        return;
    }
    // A picture still being made is waited for: OK keeps it.
    if (picture && picture->making_picture()) {
        // The callback re-enters EndModal with OK once the picture is made, so reading happens
        // only then; IsModal skips it if the dialog was closed meanwhile.
        picture->when_made([this, code] {
            if (IsModal())
                EndModal(code);
        });
        return;
    }
    // A refusal leaves the dialog open; whatever was read before it is already in working_.
    if (!read_boxes())
        return;
    // Cleaning and the checks work on this further copy, and only its shipping options come back
    // into working_ once everything passed.
    part accepted = working_;
    if (!bulk_) {
        // Options without a service (a bulk edit can store such a first
        // option) go before the checks, which see what OK will store. The
        // rows keep their places in the options while the editor stays open.
        clean_shipping_options(accepted.domestic.options);
        clean_shipping_options(accepted.international.options);
        if (const wxString problem = check_part(accepted); !problem.empty()) {
            platform::message_box(problem, "Message", wxOK | wxCENTRE, this);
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
            platform::message_box(problem, "Message", wxOK | wxCENTRE, this);
            return;
        }
    }
    // Copying the cleaned options back only here keeps edited() equal to what was stored.
    working_.domestic.options = accepted.domestic.options;
    working_.international.options = accepted.international.options;
    // The picture files move only once the caller took the edit (take_accepted_picture).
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
    // Both shipping sections exist in either mode, so this is valid after construction.
    return {domestic->chosen_flat(), international->chosen_flat()};
}

std::optional<accepted_picture> editpartdlg::take_accepted_picture()
{
    if (!picture_pending_)
        return std::nullopt;
    // Clearing the flag makes the picture a one-time take: a second call returns nothing.
    picture_pending_ = false;
    accepted_picture accepted;
    if (picture) {
        accepted.scratch = picture->scratch();
        accepted.new_picture = picture->new_picture();
    }
    accepted.opened_file = picture_file_;
    accepted.opened_title = opened_title_;
    accepted.opened_group = opened_group_;
    return accepted;
}
