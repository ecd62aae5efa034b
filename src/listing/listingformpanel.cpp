/*
 * Builds a scrolling two-column grid of labels and controls for one listing. Each control is
 * registered through bind_field in field_controls with a getter and setter, so values() reads
 * every field and restore() writes them back from a history record. A section that leaves a field
 * out notes it in left_out, and build_declared_boxes, run last, adds a plain text box for each
 * item field still without a control. Fitment lookups and the stock number fetch run off the GUI
 * thread. A serial makes sure only the newest fitment answer relabels the button, and MPN typing
 * restarts a one-shot timer before each new lookup.
 */
#include "listing/listingformpanel.h"

#include "core/model.h"
#include "editors/fitment.h"
#include "core/part.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "listing/listingformrules.h"
#include "listing/title.h"
#include "listing/shippingsection.h"
#include "platform/filedialog.h"
#include "platform/modaldialogs.h"
#include "platform/offthread.h"
#include "platform/selleredits.h"
#include "platform/notices.h"
#include "platform/outages.h"
#include "settings/historyrecords.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <optional>

namespace {

// Base-10 text of an int, used for the package size and weight boxes.
wxString decimal(int value)
{
    return wxString::Format("%d", value);
}

}

listing_form_panel::listing_form_panel(wxWindow* parent, const wxString& title, const wxString& description,
                                       part& templ, const model& vehicle_, const std::map<wxString, wxString>& specifics,
                                       const wxString& condition, listing_page_services services_, hooks form_hooks)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxVSCROLL | wxHSCROLL | wxNO_BORDER,
                       "panel"),
      services(std::move(services_)),
      page(std::move(form_hooks)),
      vehicle(vehicle_)
{
    auto assembly_value = specifics.find("Assembly");
    // True only when the "Assembly" specific is exactly "Yes". It changes which numbers
    // fitment_numbers derives from the MPN.
    is_assembly = assembly_value != specifics.end() && assembly_value->second == "Yes";
    // The sections must exist first: start_stock_number uses stock_number_text, and the lookup
    // reads mpn_text and fits.
    build_fields(title, description, templ, vehicle_, specifics, condition);
    // A pane narrower than the form scrolls sideways: its rows keep the room
    // they need (GTK reports widgets given less).
    SetScrollRate(12, 12);
    // The one-shot timer started by on_mpn_text_changed lands here and starts a fresh lookup.
    fits_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { update_fits_label(); });
    start_stock_number();
    // fits is set only when build_numbers found that fitment applies. first=true lets this
    // lookup's answer reach page.first_fitment.
    if (fits)
        start_fitment_lookup(true);
    // From here on, what the seller types or picks changes the form; the
    // program's own fills use ChangeValue and send no event.
    auto edited_now = [this](wxCommandEvent& event) {
        seller_edited = true;
        event.Skip();
    };
    // Command events from the child controls propagate up to the panel, so these catch edits of
    // every control. A control's own handler must Skip for the event to get here, as the title and
    // subtitle handlers do.
    Bind(wxEVT_TEXT, edited_now);
    Bind(wxEVT_CHOICE, edited_now);
    Bind(wxEVT_COMBOBOX, edited_now);
    Bind(wxEVT_CHECKBOX, edited_now);
    Bind(wxEVT_RADIOBUTTON, edited_now);
}

listing_form_panel::~listing_form_panel()
{
    // Stopped so that no pending tick calls update_fits_label on a panel being torn down.
    fits_timer.Stop();
}

void listing_form_panel::build_fields(const wxString& title, const wxString& description, part& templ,
                                      const model& vehicle_, const std::map<wxString, wxString>& specifics,
                                      const wxString& condition)
{
    // The sizers belong to the panel before the sections are built: a section
    // that throws leaves them to the panel's destruction.
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    // Column 1, the controls, takes the extra width; the label column keeps its own.
    grid->AddGrowableCol(1, 1);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(grid, 1, wxEXPAND | wxALL, 8);
    SetSizer(outer);
    // Each section adds exactly a label and a control per row, so the grid's two columns stay
    // paired. build_money must come before build_package, which sizes its boxes with small_box.
    // build_declared_boxes must come last, since it checks control_of and left_out as filled by
    // the others.
    build_texts(grid, title, description);
    build_money(grid);
    build_numbers(grid, templ, specifics, condition);
    build_shipping(grid, templ);
    build_package(grid, templ);
    build_stock(grid, templ, vehicle_);
    build_declared_boxes(grid);
}

void listing_form_panel::add_label(wxSizer* grid, const wxString& text)
{
    grid->Add(new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
              wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
}

wxTextCtrl* listing_form_panel::new_text(const wxString& value, const wxString& hint, long style)
{
    auto* box = new wxTextCtrl(this, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator,
                               "text");
    // An empty hint leaves the box without one.
    if (!hint.empty())
        box->SetHint(hint);
    return box;
}

// The label is the field's name plus ":", and the same name is the hint. The box is returned so
// that callers can keep it.
wxTextCtrl* listing_form_panel::add_text_row(wxSizer* grid, const listing_field& field, const wxString& value)
{
    const wxString name = wxString::FromUTF8(field.name);
    add_label(grid, name + ":");
    wxTextCtrl* box = new_text(value, name);
    grid->Add(box, 0, wxEXPAND);
    bind_field(field, box);
    return box;
}

// Title and its counter, the subtitle and the description.
void listing_form_panel::build_texts(wxSizer* grid, const wxString& title, const wxString& description)
{
    add_label(grid, "Title:");
    auto* title_line = new wxBoxSizer(wxHORIZONTAL);
    title_text = new_text(starting_title(title), {}, wxTE_MULTILINE);
    // When the font gives no pixel height, 14 is used. The minimum is 3 em square, so 14 gives 42
    // by 42 pixels.
    const int em = title_text->GetFont().GetPixelSize().y > 0 ? title_text->GetFont().GetPixelSize().y : 14;
    title_text->SetMinClientSize(wxSize(3 * em, 3 * em));
    // "0/80" is replaced at once by the on_title_text call below.
    title_counter = new wxStaticText(this, wxID_ANY, "0/80", wxDefaultPosition, wxDefaultSize, 0, "staticText");
    title_line->Add(title_text, 1, wxEXPAND | wxRIGHT, 4);
    title_line->Add(title_counter, 0, wxALIGN_BOTTOM);
    grid->Add(title_line, 1, wxEXPAND);
    title_text->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        on_title_text();
        event.Skip();   // the form notes the change too
    });
    // Run once for the starting title, so the counter shows its real length and an over-long title
    // is cut.
    on_title_text();
    // ChangeValue sends no event, so the setter calls on_title_text itself to keep the cut and the
    // counter.
    bind_field(listing_fields::title, title_text, [this] { return title_text->GetValue(); },
               [this](const wxString& text) {
                   title_text->ChangeValue(text);
                   on_title_text();
               });

    build_subtitle(grid);

    add_label(grid, "Description:");
    description_text = new_text(description, {}, wxTE_MULTILINE);
    const wxSize best_description = description_text->GetBestSize();
    // Half as tall again as its best size: a best height of 60 gives 90.
    description_text->SetInitialSize(wxSize(best_description.x, best_description.y * 3 / 2));
    grid->Add(description_text, 1, wxEXPAND);
    bind_field(listing_fields::description, description_text);
}

// The subtitle with its counter, when the seller uses subtitles.
void listing_form_panel::build_subtitle(wxSizer* grid)
{
    // With subtitles off there is no box, and the field goes into left_out so that
    // build_declared_boxes adds none either.
    if (setting::subtitles.on()) {
        add_label(grid, "Subtitle:");
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        subtitle_text = new_text(setting::default_subtitle.get(), "Subtitle");
        // Typing stops at 55 characters. The counter shows the length over 55, so 20 characters
        // read "20/55".
        subtitle_text->SetMaxLength(55);
        subtitle_counter = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "staticText");
        auto count = [this] {
            subtitle_counter->SetLabel(wxString::Format("%zu/55", subtitle_text->GetValue().length()));
        };
        count();
        subtitle_text->Bind(wxEVT_TEXT, [count](wxCommandEvent& event) {
            count();
            event.Skip();
        });
        line->Add(subtitle_text, 1, wxRIGHT, 4);
        line->Add(subtitle_counter, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(line, 1, wxEXPAND);
        bind_field(listing_fields::subtitle, subtitle_text);
    } else {
        left_out.push_back(&listing_fields::subtitle);
    }
}

// Prices and quantity; the small boxes share the price box's size.
void listing_form_panel::build_money(wxSizer* grid)
{
    add_label(grid, "Price:");
    auto* money = new wxBoxSizer(wxHORIZONTAL);
    price_text = new_text("");
    const wxSize best_price = price_text->GetBestSize();
    // A quarter of the price box's best width, but at least 70 pixels: a best width of 240 gives
    // 70, and 400 gives 100.
    small_box = wxSize(std::max(70, best_price.x / 4), best_price.y);
    price_text->SetInitialSize(small_box);
    money->Add(price_text, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    // Only with the buy_it_now setting off is there a separate BIN box; with it on, price_text
    // alone carries the price.
    if (!setting::buy_it_now.on()) {
        money->Add(new wxStaticText(this, wxID_ANY, "BIN Price:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        bin_text = new_text("");
        bin_text->SetInitialSize(small_box);
        money->Add(bin_text, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    }
    auto* best_offer = new wxCheckBox(this, wxID_ANY, "Best Offer", wxDefaultPosition, wxDefaultSize, 0,
                                      wxDefaultValidator, "check");
    best_offer->SetValue(setting::best_offer.on());
    money->Add(best_offer, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    money->Add(new wxStaticText(this, wxID_ANY, "Quantity:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    // quantity and best_offer are kept nowhere else; they are reached only through field_controls.
    wxTextCtrl* quantity = new_text("1");
    quantity->SetInitialSize(small_box);
    money->Add(quantity, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(money, 0, wxEXPAND);
    // Beside a "BIN Price:" box, "Price:" is the auction's start price.
    bind_field(bin_text ? listing_fields::start_price : listing_fields::bin_price, price_text);
    if (bin_text)
        bind_field(listing_fields::bin_price, bin_text);
    else
        left_out.push_back(&listing_fields::start_price);   // a fixed price has none
    bind_field(listing_fields::best_offer, best_offer);
    bind_field(listing_fields::quantity, quantity);
}

// Brand, MPN and the fitment button; the video.
void listing_form_panel::build_numbers(wxSizer* grid, const part& templ, const std::map<wxString, wxString>& specifics,
                                       const wxString& condition)
{
    auto find = [&](const char* key) {
        auto it = specifics.find(key);
        return it == specifics.end() ? wxString() : it->second;
    };
    const std::string category = templ.category.utf8_string();
    // Without an under_6747 service, the part counts as not a motors part.
    const bool motors_parts = services.under_6747 && services.under_6747(category);
    add_label(grid, "Brand / MPN:");
    auto* numbers = new wxBoxSizer(wxHORIZONTAL);
    wxTextCtrl* brand = new_text(find("Brand"), "Brand");
    std::map<int, std::string> condition_values;
    // Condition values are fetched only for motors parts, and only to word the MPN hint.
    if (motors_parts && services.condition_values)
        condition_values = services.condition_values();
    mpn_text = new_text(find("Manufacturer Part Number"), mpn_hint(motors_parts, condition_values, condition));
    numbers->Add(brand, 2, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    numbers->Add(mpn_text, 3, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    // Otherwise fits stays null, which the constructor and update_fits_label check before any
    // lookup.
    if (fitment_applies(motors_parts, templ.group)) {
        fits = new wxButton(this, wxID_ANY, fits_label(0), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
        fits->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_fits_button(); });
        // Each MPN edit restarts the delay before the fits label is looked up again.
        mpn_text->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            on_mpn_text_changed();
            event.Skip();
        });
        numbers->Add(fits, 0, wxALIGN_CENTER_VERTICAL);
    }
    grid->Add(numbers, 0, wxEXPAND);
    bind_field(listing_fields::brand, brand);
    bind_field(listing_fields::mpn, mpn_text);

    add_label(grid, "Video:");
    auto* video = new wxBoxSizer(wxHORIZONTAL);
    video_text = new_text("");
    auto* browse = new wxButton(this, wxID_ANY, "Browse...", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_choose_video(); });
    video->Add(video_text, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    video->Add(browse, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(video, 0, wxEXPAND);
    bind_field(listing_fields::video, video_text);
}

void listing_form_panel::build_shipping(wxSizer* grid, part& templ)
{
    add_label(grid, "Shipping:");
    // Changes to shipping are saved through the page's hook when the page gives one.
    shipping_part = new shipping_section(this, templ, [this] {
        if (page.save_shipping)
            page.save_shipping();
    });
    grid->Add(shipping_part, 0, wxEXPAND);
}

// The package's size and weight, from the part template.
void listing_form_panel::build_package(wxSizer* grid, const part& templ)
{
    namespace lf = listing_fields;
    // Uses small_box, which build_money has set before this runs.
    auto small_text = [this](const listing_field& field, int value) {
        wxTextCtrl* box = new_text(decimal(value));
        box->SetInitialSize(small_box);
        bind_field(field, box);
        return box;
    };
    add_label(grid, "Size (inches):");
    auto* size = new wxBoxSizer(wxHORIZONTAL);
    bool first = true;
    // Boxes are made in the order length, width, depth, with an "x" between them and none before
    // the first.
    for (wxTextCtrl* box : {small_text(lf::length, templ.length), small_text(lf::width, templ.width),
                            small_text(lf::depth, templ.depth)}) {
        if (!first)
            size->Add(new wxStaticText(this, wxID_ANY, "x"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
        first = false;
        size->Add(box, 0, wxALIGN_CENTER_VERTICAL);
    }
    grid->Add(size, 0);

    add_label(grid, "Weight:");
    auto* weight = new wxBoxSizer(wxHORIZONTAL);
    // weight_major is shown as pounds and weight_minor as ounces.
    wxTextCtrl* pounds = small_text(lf::weight_major, templ.weight_major);
    wxTextCtrl* ounces = small_text(lf::weight_minor, templ.weight_minor);
    weight->Add(pounds, 0, wxALIGN_CENTER_VERTICAL);
    weight->Add(new wxStaticText(this, wxID_ANY, "lb "), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    weight->Add(ounces, 0, wxALIGN_CENTER_VERTICAL);
    weight->Add(new wxStaticText(this, wxID_ANY, "oz"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    grid->Add(weight, 0);
}

// Where the part is kept: the store category (the store's paths; the
// template's id becomes its path), the mileage, batch, location and number.
void listing_form_panel::build_stock(wxSizer* grid, part& templ, const model& vehicle_)
{
    namespace lf = listing_fields;
    add_label(grid, "Store Category:");
    wxArrayString paths;
    const std::map<wxString, std::string> stores =
        services.store_categories ? services.store_categories() : std::map<wxString, std::string>{};
    for (const auto& [path, id] : stores) {
        paths.Add(path);
        // templ is changed: a store category held as an id becomes its path. For example, an id
        // "123" listed under "Engine>Parts" becomes "Engine>Parts".
        if (wxString::FromUTF8(id) == templ.store_category)
            templ.store_category = path;
    }
    auto* store_category = new wxComboBox(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, paths, 0,
                                          wxDefaultValidator, "comboBox");
    store_category->SetHint("Store Category");
    // The vehicle's store category, when set, wins over the template's.
    store_category->SetValue(vehicle_.store_category.empty() ? templ.store_category : vehicle_.store_category);
    grid->Add(store_category, 0, wxEXPAND);
    bind_field(lf::store_category, store_category, [store_category] { return store_category->GetValue(); },
               [store_category](const wxString& text) { store_category->ChangeValue(text); });

    // Only mileage_text and stock_number_text are kept; the other boxes are reached through
    // field_controls.
    mileage_text = add_text_row(grid, lf::mileage, setting::mileage_text.get());
    add_text_row(grid, lf::batch_name, setting::batch_name.get());
    add_text_row(grid, lf::stock_location, templ.stock_location);
    // Starts empty; start_stock_number either fills it or empties and disables it.
    stock_number_text = add_text_row(grid, lf::stock_number, "");
}

// A field of the listing that has no place of its own above gets a text box
// of its own here.
void listing_form_panel::build_declared_boxes(wxSizer* grid)
{
    for (const listing_field* field : listing_record_fields()) {
        // Skips fields that do not go into the item, fields that are derived, fields already bound
        // (matched by name) and fields left out on purpose.
        if (!field->into_item || field->derived() || control_of(*field)
            || std::find(left_out.begin(), left_out.end(), field) != left_out.end())
            continue;
        add_text_row(grid, *field, "");
    }
}

void listing_form_panel::on_title_text()
{
    const wxString value = title_text->GetValue();
    // An over-long value is cut by limited_title and the selection is put back, clamped to the new
    // end. A caret at 85 in a title cut to 80 characters lands at 80.
    if (value.length() > title_limit) {
        long from = 0;
        long to = 0;
        title_text->GetSelection(&from, &to);
        title_text->ChangeValue(limited_title(value));
        const long last = title_text->GetLastPosition();
        title_text->SetSelection(std::min(from, last), std::min(to, last));
    }
    // Counts the value after any cut.
    title_counter->SetLabel(title_counter_text(title_text->GetValue().length()));
}

void listing_form_panel::on_mpn_text_changed()
{
    // StartOnce restarts a running timer, so the lookup fires fits_delay_ms after the last
    // keystroke only.
    fits_timer.StartOnce(fits_delay_ms);
}

void listing_form_panel::update_fits_label()
{
    if (fits)
        start_fitment_lookup(false);
}

void listing_form_panel::start_fitment_lookup(bool first)
{
    const std::set<wxString> numbers = fitment_numbers(mpn_text->GetValue(), is_assembly);
    // Every lookup takes a new serial. Answers compare it with lookup_serial, so only the newest
    // lookup's answer is used.
    const std::uint64_t serial = ++lookup_serial;
    ++lookups_started;
    // Copied so that the worker thread calls the service without reading the panel.
    auto lookup = services.lookup_fitment;
    platform::run_off_gui_thread<std::set<fitmentrow>>(
        this, [lookup, numbers] { return numbers.empty() || !lookup ? std::set<fitmentrow>{} : lookup(numbers); },
        [this, first, serial](std::set<fitmentrow>& rows) {
            if (serial != lookup_serial)
                return;   // a newer lookup answers
            // The new label may be wider, hence the Layout.
            fits->SetLabel(fits_label(rows.size()));
            Layout();
            // Only the constructor's lookup, with rows found and a hook set, reaches
            // first_fitment.
            if (first && !rows.empty() && page.first_fitment)
                page.first_fitment(rows);
        },
        [this, serial](const std::string& error) {
            if (serial != lookup_serial)
                return;
            fits->SetLabel(fits_label(std::nullopt));   // not known, which is not none
            // The message is shown only when the failure has not been told already.
            if (!platform::failure_already_told())
                platform::show_message("Fitment lookup failed: " + error, "Exception");
        },
        // Looked up as the seller types: an outage told before adds nothing.
        {.asked = false});
}

void listing_form_panel::on_fits_button()
{
    // The dialog reads its own copy: nothing of the page is read in its loop.
    const model shown = vehicle;
    // The numbers come from the MPN as it reads now, with the same assembly rule as the lookups.
    fitment dialog(wxGetTopLevelParent(this), fitment_numbers(mpn_text->GetValue(), is_assembly), &shown);
    dialog.ShowModal();
}

void listing_form_panel::on_choose_video()
{
    // Only existing .mp4 files can be picked.
    wxFileDialog dialog(wxGetTopLevelParent(this), _("Select video file"), "", "", "MP4 files (*.mp4)|*.mp4",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "filedlg");
    platform::fit_file_dialog(dialog);
    if (platform::show_modal_for(this, dialog) == wxID_OK)
        video_text->SetValue(dialog.GetPath());
}

void listing_form_panel::start_stock_number()
{
    // When the numbers do not come from the server, the box is emptied and disabled; values()
    // still reads its empty text.
    if (!stock_number_from_server(setting::incremental_inventory.get(),
                                  setting::use_salvagedesk.get())) {
        stock_number_text->Clear();
        stock_number_text->Disable();
        return;
    }
    auto fetch = services.next_stock_number;
    // Without a fetch service, the box stays empty and enabled.
    if (!fetch)
        return;
    // Taken before the fetch: platform::propose checks the seller's edits against this mark.
    const platform::edit_mark asked = platform::edits_mark();
    platform::run_off_gui_thread<std::string>(
        this, [fetch] { return fetch(); },
        [this, asked](std::string& reply) {
            // What the seller typed meanwhile stays (also an emptied box).
            platform::propose(stock_number_text, asked, [&] {
                stock_number_text->ChangeValue(stock_number_of_reply(std::optional<std::string>(reply)));
            });
        },
        [](const std::string& error) {
            // An error is shown only when the failure has not been told already.
            if (!platform::failure_already_told())
                platform::show_message(error, "Message");
        });
}

listing_form listing_form_panel::values() const
{
    listing_form f;
    // Validate is not const on wxWindow, hence the cast. The fields are read whether or not it
    // passes, and f.valid carries the result.
    f.valid = const_cast<listing_form_panel*>(this)->Validate();
    for (const field_control& control : field_controls)
        f.set(*control.field, control.get());
    return f;
}

void listing_form_panel::bind_field(const listing_field& field, wxWindow* control, std::function<wxString()> get,
                                    std::function<void(const wxString&)> set)
{
    // The field is held by pointer, so each listing_field must outlive the panel. The order of
    // binding is the order values() reads.
    field_controls.push_back({&field, control, std::move(get), std::move(set)});
}

void listing_form_panel::bind_field(const listing_field& field, wxTextCtrl* box)
{
    // ChangeValue sends no event, so restoring a text does not mark the form as edited by the
    // seller.
    bind_field(field, box, [box] { return box->GetValue(); }, [box](const wxString& text) { box->ChangeValue(text); });
}

void listing_form_panel::bind_field(const listing_field& field, wxCheckBox* box)
{
    // Stored as "1" or "0"; any other text unchecks the box.
    bind_field(field, box, [box] { return wxString(box->GetValue() ? "1" : "0"); },
               [box](const wxString& text) { box->SetValue(text == "1"); });
}

// Matches by field name, and the first binding wins. Null means the field has no control yet.
wxWindow* listing_form_panel::control_of(const listing_field& field) const
{
    for (const field_control& control : field_controls)
        if (control.field->name == field.name)
            return control.window;
    return nullptr;
}

void listing_form_panel::restore(const history_listing& record)
{
    namespace lf = listing_fields;
    restored_prices = true;
    for (const field_control& control : field_controls) {
        // Fields without to_form are skipped. A to_form that gives nothing leaves the control as
        // it is.
        if (!control.field->to_form)
            continue;
        if (std::optional<wxString> text = control.field->to_form(record.fields.of(*control.field)))
            control.set(*text);
    }
    auto dollars = [&](const listing_field& rate) { return *rate.to_form(record.fields.of(rate)); };
    // The first domestic row is always restored, as flat when the stored number is not 0.
    shipping_part->restore_first_row(false, record.fields.number(lf::domestic_flat) != 0, dollars(lf::domestic_rate),
                                     record.fields.text(lf::domestic_service));
    const wxString international_service = record.fields.text(lf::international_service);
    // The international row is restored only when the record names a service.
    if (!international_service.empty())
        shipping_part->restore_first_row(true, record.fields.number(lf::international_flat) != 0,
                                         dollars(lf::international_rate), international_service);
}
