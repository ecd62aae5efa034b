/*
 * Builds the Settings dialog and saves what it shows. The constructor lays out the setting rows,
 * the subtitle and template rows and the template area inside a scrolling body, each control
 * starting from its stored setting, then sizes the dialog to the display and reads the surcharge
 * tables. The template is served through the preview server. The preview web view is made once the
 * preview page first paints, and the builder web view after the preview has settled on its address
 * or when no web engine exists. With OK, EndModal checks the required fields and the handling
 * charge, reads the builder's values, then writes every setting in one batch; any other code
 * closes without writing. The watermark, checkout instructions and return policy handlers write
 * their settings at once, while the template and surcharges wait in members until OK.
 */
#include "settings/settingsdlg.h"

#include "core/cdecimal.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "editors/choosetmplt.h"
#include "platform/filedialog.h"
#include "platform/messageboxes.h"
#include "platform/nobrowser.h"
#include "platform/programfolder.h"
#include "platform/settingsstore.h"
#include "settings/inventoryoptions.h"
#include "settings/previewserver.h"
#include "settings/surchargedlg.h"

#include <nlohmann/json.hpp>
#include <wx/accel.h>
#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <fstream>
#include <iterator>

// When false, no builder page is made and the preview page never asks for web views, so the
// preview stays an empty panel.
bool settingsdlg::use_web_views = true;
// When set, open_feature_page hands the feature address here instead of launching the browser.
std::function<void(const wxString&)> settingsdlg::open_browser;

namespace {

wxArrayString strings(std::initializer_list<const char*> items)
{
    wxArrayString out;
    for (const char* item : items)
        out.push_back(item);
    return out;
}

// Chooses the item with exactly this text (case counts: "CU" and "Cu" are
// two countries); no choice when there is none.
void select_exact(wxItemContainer* list, const wxString& text)
{
    // FindString gives wxNOT_FOUND for a missing text, and selecting that clears the choice.
    list->SetSelection(list->FindString(text, true));
}

wxString number_text(long long v)
{
    return wxString::Format("%lld", v);
}

wxStaticText* static_label(wxWindow* parent, const char* text)
{
    return new wxStaticText(parent, wxID_ANY, text);
}

void add(wxSizer* row, wxWindow* w, int proportion = 0)
{
    // Each control is centred vertically in its row with 4 pixels on its right. A proportion above
    // 0 gives it a share of the row's spare width.
    row->Add(w, proportion, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
}

// A new row of controls at the end of rows.
wxBoxSizer* new_row(wxSizer* rows)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    rows->Add(row, 0, wxEXPAND | wxBOTTOM, 4);
    return row;
}

wxCheckBox* check_box(wxWindow* parent, const char* text, int stored)
{
    auto* box = new wxCheckBox(parent, wxID_ANY, text);
    // Any nonzero stored value checks the box. Callers pass day counts, picture counts and
    // schedule seconds, not only 0 or 1.
    box->SetValue(stored != 0);
    return box;
}

void write_flag(const number_setting& flag, wxCheckBox* box)
{
    // Only 1 or 0 is written, whatever number the box was read from.
    flag.set(box->GetValue() ? 1 : 0);
}

}

// A count of 0 means returns are not accepted; the returns rows show it as an unchecked box, and
// EndModal writes 0 for an unchecked box.
void read_returns_within(int& domestic, int& international)
{
    domestic = setting::domestic_returns_within.get();
    international = setting::international_returns_within.get();
}

settingsdlg::settingsdlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Settings", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX, "dialog")
{
    // Everything but the buttons sits in a body that scrolls on a screen too
    // small for it, so OK and Cancel stay in view.
    auto* body = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL,
                                      "settings body");
    // The body scrolls in steps of 10 pixels each way.
    body->SetScrollRate(10, 10);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    upper->Add(build_rows(body), 1, wxEXPAND | wxALL, 5);
    top->Add(upper, 0, wxEXPAND);
    // build_features only builds the features group; build_template_area places it beside the
    // template area.
    build_template_area(body, top, build_features(body));
    body->SetSizer(top);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(body, 1, wxEXPAND);
    outer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizer(outer);
    // The whole body when the screen holds it; else as much as it holds,
    // and the body scrolls.
    body->SetMinSize(top->GetMinSize());
    Fit();
    const int display = wxDisplay::GetFromWindow(parent ? parent : this);
    // When the window lies on no display, display 0 is used.
    const wxRect room = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    const wxSize whole = GetSize();
    // For example, a whole size of 1100 by 900 on a client area of 1024 by 738 gives fitted 1024
    // by 738.
    const wxSize fitted(std::min(whole.x, room.width), std::min(whole.y, room.height));
    // The body's minimum then drops to 100 by 100, so the dialog may be smaller than its content
    // and the body scrolls.
    body->SetMinSize(wxSize(100, 100));
    // The dialog's own minimum is at most 640 by 480, and smaller still when the screen has less
    // room.
    SetMinSize(wxSize(std::min(fitted.x, 640), std::min(fitted.y, 480)));
    SetSize(fitted);
    // Only a dialog that was shrunk is centred; one that fits keeps the toolkit's placement.
    if (fitted != whole)
        CentreOnScreen();

    // The tables stay in members, where the surcharge dialog works on them, and EndModal writes
    // them back.
    size_surcharge = parse_surcharges(setting::size_surcharge.get());
    weight_surcharge = parse_surcharges(setting::weight_surcharge.get());
}

wxSizer* settingsdlg::build_rows(wxWindow* body)
{
    auto* rows = new wxBoxSizer(wxVERTICAL);
    build_profile_rows(body, rows);
    build_terms_rows(body, rows);
    build_shipping_rows(body, rows);
    return rows;
}

// 1, 2: the seller's profile, compatibility, pictures, title style.
void settingsdlg::build_profile_rows(wxWindow* body, wxSizer* rows)
{
    // 1. Profile.
    auto* row = new_row(rows);
    first_name = new wxTextCtrl(body, wxID_ANY, get_first_name());
    last_name = new wxTextCtrl(body, wxID_ANY, get_last_name());
    paypal = new wxTextCtrl(body, wxID_ANY, get_my_paypal());
    wxArrayString codes;
    for (const std::string& c : country_codes())
        codes.push_back(c);
    country = new wxChoice(body, wxID_ANY, wxDefaultPosition, wxDefaultSize, codes);
    const wxString stored_country = setting::country.get();
    // With no stored country the choice shows "US". A stored code missing from the list shows no
    // selection, and OK then stores the empty selection text.
    select_exact(country, stored_country.empty() ? wxString("US") : stored_country);
    phone = new wxTextCtrl(body, wxID_ANY, get_phone());
    postal_code = new wxTextCtrl(body, wxID_ANY, get_my_postal_code());
    // The names and the PayPal address share a row, the rest of the
    // profile takes the next: the dialog fits a 1024 pixel wide screen.
    for (wxTextCtrl* box : {first_name, last_name})
        box->SetInitialSize(wxSize(110, -1));
    paypal->SetInitialSize(wxSize(220, -1));
    for (wxTextCtrl* box : {phone, postal_code})
        box->SetInitialSize(wxSize(100, -1));
    // A phone number with its area code shows whole.
    phone->SetInitialSize(wxSize(std::max(100, phone->GetTextExtent("(000) 000-0000 00").x + 24), -1));
    add(row, static_label(body, "First Name:"));
    add(row, first_name, 1);
    add(row, static_label(body, "Last Name:"));
    add(row, last_name, 1);
    add(row, static_label(body, "PayPal:"));
    add(row, paypal, 2);
    row = new_row(rows);
    add(row, static_label(body, "Country:"));
    add(row, country);
    add(row, static_label(body, "Phone:"));
    add(row, phone);
    add(row, static_label(body, "Postal Code:"));
    add(row, postal_code);

    // 2. Compatibility, minimum pictures, watermark, title style.
    row = new_row(rows);
    add_compatibility = check_box(body, "Add &Part Compatibility", get_add_compatibility() ? 1 : 0);
    const int min_pics = setting::min_pictures.get();
    min_pictures_box = check_box(body, "Minimum pictures:", min_pics);
    wxArrayString counts;
    for (int i = 0; i <= 12; ++i)
        counts.push_back(number_text(i));
    min_pictures = new wxChoice(body, wxID_ANY, wxDefaultPosition, wxDefaultSize, counts);
    // With the box off (stored 0) the list still shows 1, the count offered once the box is
    // checked. A stored count above 12 matches no entry and leaves the list without a selection.
    select_exact(min_pictures, number_text(min_pics == 0 ? 1 : min_pics));
    all_caps = new wxRadioButton(body, wxID_ANY, "ALL CAPS", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    initial_caps = new wxRadioButton(body, wxID_ANY, "Initial Caps");
    auto* as_written = new wxRadioButton(body, wxID_ANY, "As Written");
    switch (title_style_from_setting(setting::title_caps.get())) {
    case title_style::all_caps: all_caps->SetValue(true); break;
    case title_style::initial_caps: initial_caps->SetValue(true); break;
    case title_style::as_written: as_written->SetValue(true); break;
    }
    add(row, add_compatibility);
    add(row, min_pictures_box);
    add(row, min_pictures);
    // The watermark button writes its setting at once, not at OK.
    add(row, bound_button(body, "Set &Watermark...", &settingsdlg::on_watermark));
    add(row, static_label(body, "Title Style:"));
    add(row, all_caps);
    add(row, initial_caps);
    add(row, as_written);

}

// 3 to 7: returns, restocking, payment, duration, inventory numbers, schedule.
void settingsdlg::build_terms_rows(wxWindow* body, wxSizer* rows)
{
    // 3, 4. Returns.
    int domestic_days = 0, international_days = 0;
    read_returns_within(domestic_days, international_days);
    // Builds one returns row. The box is checked when days is nonzero, and the editable combo
    // shows the stored days, or 14 when none are stored, so any number can be typed.
    auto returns_row = [&](const char* text, int days, const number_setting& paid_by_buyer, wxCheckBox*& box,
                           wxComboBox*& list, wxChoice*& paid_by) {
        auto* r = new_row(rows);
        box = check_box(body, text, days);
        list = new wxComboBox(body, wxID_ANY, number_text(days == 0 ? 14 : days), wxDefaultPosition,
                              wxDefaultSize, strings({"14", "30", "60"}));
        paid_by = new wxChoice(body, wxID_ANY, wxDefaultPosition, wxDefaultSize, strings({"Buyer", "Seller"}));
        // Selection 0 is "Buyer", which EndModal stores as 1, and selection 1 is "Seller", stored
        // as 0.
        paid_by->SetSelection(paid_by_buyer.on() ? 0 : 1);
        add(r, box);
        add(r, list);
        add(r, static_label(body, "days. Return Shipping Paid by"));
        add(r, paid_by);
    };
    returns_row("Domestic returns accepted within", domestic_days, setting::domestic_returns_paid_by_buyer,
                domestic_returns_box, domestic_returns, domestic_paid_by);
    returns_row("International returns accepted within", international_days,
                setting::international_returns_paid_by_buyer, international_returns_box, international_returns,
                international_paid_by);

    // 5. Restocking fee and return policy.
    auto* row = new_row(rows);
    restocking_fee = new wxChoice(body, wxID_ANY, wxDefaultPosition, wxDefaultSize, strings({"0", "10", "15", "20"}));
    // A stored fee other than 0, 10, 15 or 20 leaves the list without a selection.
    select_exact(restocking_fee, number_text(setting::restocking_fee.get()));
    add(row, static_label(body, "Restocking Fee:"));
    add(row, restocking_fee);
    add(row, static_label(body, "%"));
    add(row, bound_button(body, "Policy...", &settingsdlg::on_return_policy));

    // 6. Payment, auction and duration.
    row = new_row(rows);
    auto_pay = check_box(body, "Immediate Payment Required", setting::auto_pay.get());
    credit_cards = check_box(body, "Accept Credit Cards", setting::accept_credit_cards.get());
    best_offer = check_box(body, "Best Offer", setting::best_offer.get());
    // The Auction box shows the inverse of buy_it_now: it is checked when buy_it_now is off, and
    // EndModal writes it back the same way.
    auction = check_box(body, "Auction", setting::buy_it_now.on() ? 0 : 1);
    // Toggling Auction trims or extends the duration list (on_auction).
    auction->Bind(wxEVT_CHECKBOX, &settingsdlg::on_auction, this);
    duration = new wxChoice(body, wxID_ANY, wxDefaultPosition, wxDefaultSize, duration_choices(auction->GetValue()));
    select_exact(duration, duration_text(setting::duration.get()));
    add(row, auto_pay);
    add(row, credit_cards);
    add(row, best_offer);
    add(row, auction);
    add(row, static_label(body, "Duration:"));
    add(row, duration);

    // 7. Inventory numbering, tag options, schedule.
    row = new_row(rows);
    inventory_number = new wxChoice(body, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    strings({"eBay Item Number", "Incremental"}));
    const int incremental = setting::incremental_inventory.get();
    // A stored numbering other than 0 or 1 leaves the list without a selection, which EndModal
    // uses to keep that stored value.
    if (incremental == 0 || incremental == 1)
        inventory_number->SetSelection(incremental);
    const int schedule = setting::schedule_time.get();
    // The stored seconds are split into a number and a unit for the two controls.
    const schedule_shown shown = schedule_from_seconds(schedule);
    schedule_box = check_box(body, "Schedule", schedule);
    schedule_number = new wxTextCtrl(body, wxID_ANY, number_text(shown.number));
    wxArrayString units;
    for (const char* u : schedule_unit_names)
        units.push_back(u);
    schedule_number->SetInitialSize(wxSize(70, -1));
    schedule_unit_list = new wxChoice(body, wxID_ANY, wxDefaultPosition, wxDefaultSize, units);
    // The unit's value is its index in schedule_unit_names, and EndModal turns the selection back
    // with schedule_unit(unit).
    schedule_unit_list->SetSelection(int(shown.unit));
    add(row, static_label(body, "Inventory Number:"));
    add(row, inventory_number);
    add(row, bound_button(body, "Inventory Tag &Options...", &settingsdlg::on_inventory_options));
    add(row, schedule_box);
    add(row, schedule_number);
    add(row, schedule_unit_list);
    add(row, static_label(body, "in future"));

}

// 8, 9: shipping options, combined shipping, handling.
void settingsdlg::build_shipping_rows(wxWindow* body, wxSizer* rows)
{
    // 8. Shipping.
    auto* row = new_row(rows);
    global_shipping = check_box(body, "Global Shipping", setting::global_shipping.get());
    ship_worldwide = check_box(body, "Ship Worldwide", setting::ship_worldwide.get());
    free_shipping = check_box(body, "Free Shipping", setting::free_shipping.get());
    no_international = check_box(body, "No &International Shipping", setting::no_international_shipping.get());
    local_pickup = check_box(body, "Local Pickup Accepted", setting::local_pickup.get());
    for (wxWindow* w : {global_shipping, ship_worldwide, free_shipping, no_international, local_pickup})
        add(row, w);

    // 9. Combined shipping, handling, checkout, surcharge.
    row = new_row(rows);
    combined_shipping = check_box(body, "Apply combined shipping rules", setting::combined_shipping.get());
    handling_time = new wxTextCtrl(body, wxID_ANY, number_text(setting::dispatch_time.get()));
    // The stored charge is in cents, as EndModal writes it, and handling_charge_text formats it
    // for the box.
    handling_charge = new wxTextCtrl(body, wxID_ANY, handling_charge_text(setting::handling_charge.get()));
    handling_time->SetInitialSize(wxSize(50, -1));
    handling_charge->SetInitialSize(wxSize(70, -1));
    add(row, combined_shipping);
    add(row, static_label(body, "Handling time:"));
    add(row, handling_time);
    add(row, static_label(body, "days"));
    add(row, bound_button(body, "Checkout instructions...", &settingsdlg::on_checkout_instructions));
    row = new_row(rows);
    add(row, static_label(body, "Handling charge:"));
    add(row, handling_charge);
    // The surcharge dialog works on the member tables, which are saved only at OK.
    add(row, bound_button(body, "AK,PR,HI &Surcharge...", &settingsdlg::on_surcharge));
    use_salvagedesk = check_box(body, "Use Salvagedesk", setting::use_salvagedesk.get());
    add(row, use_salvagedesk);

}

wxSizer* settingsdlg::build_features(wxWindow* body)
{
    // The features group.
    auto* features = new wxStaticBoxSizer(wxVERTICAL, body);
    // A banner that fails to load is simply left out.
    const wxBitmap banner = load_png(145);
    if (banner.IsOk())
        features->Add(new wxStaticBitmap(features->GetStaticBox(), wxID_ANY, banner), 0, wxALL, 2);
    auto feature = [&](const char* text, const char* path) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        // The box and its info button are children of the group's static box, as wxStaticBoxSizer
        // expects.
        auto* box = new wxCheckBox(features->GetStaticBox(), wxID_ANY, text);
        auto* info = new wxBitmapButton(features->GetStaticBox(), wxID_ANY,
                                        wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_OTHER, wxSize(16, 16)));
        // Each info button keeps its own path and opens that feature's page on the server.
        info->Bind(wxEVT_BUTTON, [this, path](wxCommandEvent&) { open_feature_page(path); });
        line->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        line->Add(info, 0, wxALIGN_CENTER_VERTICAL);
        features->Add(line, 0, wxALL, 2);
        return box;
    };
    oem_fitment = feature("OEM Fitment", "/oem-fitment-catalog");
    search_by_mpn = feature("Search by MPN", "/search-by-mpn");
    smart_titles = feature("Smart &Titles", "/smart-titles");
    // OEM Fitment and Search by MPN are always shown on and cannot be changed. EndModal writes no
    // setting for them, only for Smart Titles.
    for (wxCheckBox* fixed : {oem_fitment, search_by_mpn}) {
        fixed->SetValue(true);
        fixed->Disable();
    }
    smart_titles->SetValue(setting::smart_titles.on());
    return features;
}

void settingsdlg::build_template_area(wxWindow* body, wxSizer* top, wxSizer* features)
{
    wxBoxSizer* row = nullptr;
    // Subtitles.
    row = new wxBoxSizer(wxHORIZONTAL);
    auto* subtitles_off = new wxRadioButton(body, wxID_ANY, "OFF", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    subtitles_on = new wxRadioButton(body, wxID_ANY, "ON");
    (setting::subtitles.on() ? subtitles_on : subtitles_off)->SetValue(true);
    default_subtitle = new wxTextCtrl(body, wxID_ANY, setting::default_subtitle.get());
    // The subtitle box takes at most 55 characters.
    default_subtitle->SetMaxLength(55);
    default_subtitle->SetHint("Default Subtitle");
    add(row, static_label(body, "Subtitles: "));
    add(row, subtitles_off);
    add(row, subtitles_on);
    add(row, default_subtitle, 1);
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    // The template row.
    row = new wxBoxSizer(wxHORIZONTAL);
    add(row, static_label(body, "Template:"));
    add(row, bound_button(body, "&Choose...", &settingsdlg::on_choose_template));
    add(row, bound_button(body, "&Load...", &settingsdlg::on_load_template));
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    // The template area: the notebook with the preview and the HTML text,
    // and the builder page beside it.
    const wxString template_text = get_template();
    // The opened text is kept so that OK writes the template only when it was chosen, loaded or
    // edited.
    opened_template = template_text;
    // These are the builder's values at opening, used for the builder page and as the fallback in
    // builder_value.
    stored_my_image = setting::my_image.get();
    stored_video = setting::video.get();
    auto* area = new wxBoxSizer(wxHORIZONTAL);
    notebook = new wxNotebook(body, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    // The web views come once the dialog is on screen (add_web_views): the
    // dialog never waits for the web engine. Until then, and without an
    // engine, their places are empty panels.
    preview_page = new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "preview page");
    preview_page->SetSizer(new wxBoxSizer(wxVERTICAL));
    notebook->AddPage(preview_page, "Preview");
    html = new wxTextCtrl(notebook, wxID_ANY, template_text, wxDefaultPosition, wxDefaultSize,
                          wxTE_MULTILINE | wxHSCROLL);
    wxAcceleratorEntry select_all(wxACCEL_CTRL, 'A', wxID_SELECTALL);
    // Ctrl+A sends wxID_SELECTALL, which the handler below turns into selecting all of the HTML
    // text.
    html->SetAcceleratorTable(wxAcceleratorTable(1, &select_all));
    html->Bind(wxEVT_MENU, [this](wxCommandEvent&) { html->SelectAll(); }, wxID_SELECTALL);
    notebook->AddPage(html, "HTML");
    // Every page switch of the notebook, in either direction, pushes the HTML text to the preview
    // (on_html_changed).
    notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &settingsdlg::on_html_changed, this);
    notebook->SetMinSize(wxSize(360, 220));
    area->Add(notebook, 1, wxEXPAND | wxRIGHT, 5);
    if (use_web_views) {
        builder_page = new wxPanel(body, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "builder page");
        builder_page->SetSizer(new wxBoxSizer(wxVERTICAL));
        builder_page->SetMinSize(wxSize(300, 220));
        area->Add(builder_page, 1, wxEXPAND | wxRIGHT, 5);
        // The preview page's first paint: the dialog is on screen.
        preview_page->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            event.Skip();
            if (!web_views_asked) {
                web_views_asked = true;
                CallAfter(&settingsdlg::add_web_views);
            }
        });
    }
    // The features sit beside the template area, not beside the rows: the
    // dialog stays within a 1024 pixel wide screen.
    area->Add(features, 0, wxALIGN_TOP);
    top->Add(area, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);

    // Every opening serves its own template, so the preview never shows an
    // edit an earlier dialog dropped.
    show_template(template_text);
}

// A template is outside input: it is shown from the preview server, or
// without an origin, never as a page of eBay's (whose cookies the program's
// web views share).
void settingsdlg::show_template(const wxString& text)
{
    // show_in_preview gives "" when no server could be started, and the view then gets the text
    // directly.
    preview_address = show_in_preview(to_utf8(text));
    show_in_preview_view(text);
}

void settingsdlg::show_in_preview_view(const wxString& text)
{
    // Before add_web_views has run, or without a web engine, there is no view. add_web_views loads
    // the current text once the view exists.
    if (!preview)
        return;
    if (!preview_address.empty())
        preview->load_url(preview_address);
    else
        preview->set_page(text, "about:blank");
}

void settingsdlg::add_web_views()
{
    // Without a preview view the builder is still tried at once, since no load will ever settle.
    preview = platform::new_web_view(preview_page);   // null without a web engine
    if (!preview) {
        add_builder();
        return;
    }
    // The builder waits until the preview has settled on the served address, or on any page when
    // there is no address, so the two views are not created at the same time.
    preview->on_settled = [this](const wxString& url) {
        if (preview_address.empty() || url == wxString::FromUTF8(preview_address))
            add_builder();
    };
    preview_page->GetSizer()->Add(preview->window(), 1, wxEXPAND);
    preview_page->Layout();
    // The current HTML text is shown rather than the opened template, so edits made before the
    // view existed appear.
    show_in_preview_view(html->GetValue());
}

void settingsdlg::add_builder()
{
    // on_settled fires after every settled load, each page switch reloading the preview, so this
    // flag keeps a single builder.
    if (builder_asked)
        return;
    builder_asked = true;
    builder = platform::new_web_view(builder_page);
    if (builder) {
        // The builder page is built from the values stored at opening; builder_value reads the
        // edited ones back at OK.
        builder->set_page(wxString::FromUTF8(template_builder_page(to_utf8(stored_my_image), to_utf8(stored_video))),
                          "about:blank");
        builder_page->GetSizer()->Add(builder->window(), 1, wxEXPAND);
        builder_page->Layout();
    }
}

wxButton* settingsdlg::bound_button(wxWindow* parent, const char* text, void (settingsdlg::*handler)(wxCommandEvent&))
{
    auto* b = new wxButton(parent, wxID_ANY, text);
    b->Bind(wxEVT_BUTTON, handler, this);
    return b;
}

settingsdlg::~settingsdlg()
{
    // The preview's web process stays for the next opening.
    platform::give_back_web_view(preview);
}

void settingsdlg::EndModal(int code)
{
    // Cancel or close: nothing is checked and nothing is written.
    if (code != wxID_OK) {
        wxDialog::EndModal(code);
        return;
    }
    // Returning without calling wxDialog::EndModal keeps the dialog open for the correction.
    if (paypal->GetValue().empty()) {
        platform::message_box("PayPal is required.", "Message", wxOK, this);
        return;
    }
    if (postal_code->GetValue().empty()) {
        platform::message_box("Postal code is required.", "Message", wxOK, this);
        return;
    }
    // A reading without an amount carries the refusal text. Focus moves to the box before the
    // message is shown.
    const money_box_reading handling = handling_charge_cents(handling_charge->GetValue());
    if (!handling.amount) {
        handling_charge->SetFocus();
        platform::message_box(wxString::FromUTF8(handling.refusal), "Message", wxOK, this);
        return;
    }
    // The amount is stored as whole cents in an int setting.
    const int handling_cents = static_cast<int>(handling.amount->cents());
    // Read before anything is written, so a page that cannot be read leaves
    // the stored values as they are.
    const wxString my_image = builder_value("myimg", stored_my_image);
    const wxString video = builder_value("video", stored_video);

    // Every value in one rewrite of the settings file.
    platform::reg_batch batch;
    setting::first_name.set(first_name->GetValue());
    set_last_name(last_name->GetValue());
    set_my_paypal(paypal->GetValue());
    setting::phone.set(phone->GetValue());
    setting::my_postal_code.set(postal_code->GetValue());
    // With no country selected this stores the empty text.
    setting::country.set(country->GetStringSelection());
    write_flag(setting::add_compatibility, add_compatibility);
    setting::my_image.set(my_image);
    setting::video.set(video);
    write_flag(setting::smart_titles, smart_titles);
    setting::subtitles.set(subtitles_on->GetValue() ? 1 : 0);
    setting::default_subtitle.set(default_subtitle->GetValue());
    setting::buy_it_now.set(auction->GetValue() ? 0 : 1);
    // The duration is stored as the leading number read from the chosen text.
    setting::duration.set(leading_number(duration->GetStringSelection()));
    write_flag(setting::best_offer, best_offer);
    write_flag(setting::auto_pay, auto_pay);
    write_flag(setting::accept_credit_cards, credit_cards);
    // title_caps_setting gets the two radio buttons; with neither on, As Written is the one
    // selected.
    setting::title_caps.set(title_caps_setting(all_caps->GetValue(), initial_caps->GetValue()));
    write_flag(setting::local_pickup, local_pickup);
    write_flag(setting::free_shipping, free_shipping);
    write_flag(setting::global_shipping, global_shipping);
    write_flag(setting::ship_worldwide, ship_worldwide);
    write_flag(setting::no_international_shipping, no_international);
    write_flag(setting::combined_shipping, combined_shipping);
    write_flag(setting::use_salvagedesk, use_salvagedesk);
    setting::dispatch_time.set(leading_number(handling_time->GetValue()));
    setting::restocking_fee.set(leading_number(restocking_fee->GetStringSelection()));
    setting::handling_charge.set(handling_cents);
    // An unchecked box stores 0, meaning no returns; otherwise the leading number of the typed or
    // chosen days is stored.
    setting::domestic_returns_within.set(domestic_returns_box->GetValue() ? leading_number(domestic_returns->GetValue())
                                                                           : 0);
    setting::international_returns_within.set(
        international_returns_box->GetValue() ? leading_number(international_returns->GetValue()) : 0);
    setting::domestic_returns_paid_by_buyer.set(domestic_paid_by->GetSelection() == 0 ? 1 : 0);
    setting::international_returns_paid_by_buyer.set(international_paid_by->GetSelection() == 0 ? 1 : 0);
    setting::min_pictures.set(min_pictures_box->GetValue() ? leading_number(min_pictures->GetStringSelection())
                                                           : 0);
    // A stored numbering this list does not offer stays as it was.
    const int numbering = inventory_number->GetSelection();
    if (numbering != wxNOT_FOUND)
        setting::incremental_inventory.set(numbering);
    const int unit = schedule_unit_list->GetSelection();
    // The schedule is stored as 0 when its box is off or no unit is selected; otherwise the number
    // and unit are turned into seconds.
    setting::schedule_time.set(
        schedule_box->GetValue() && unit != wxNOT_FOUND
            ? schedule_to_seconds(leading_int64(to_utf8(schedule_number->GetValue())), schedule_unit(unit))
            : 0);
    // An untouched template leaves the stored template setting as it was.
    if (template_chosen || html->GetValue() != opened_template)
        setting::template_html.set(html->GetValue());
    // Both surcharge tables are written back whether or not the surcharge dialog changed them.
    setting::size_surcharge.set(format_surcharges(size_surcharge));
    setting::weight_surcharge.set(format_surcharges(weight_surcharge));
    batch.commit();

    wxDialog::EndModal(wxID_OK);
}

wxString settingsdlg::builder_value(const char* id, const wxString& stored)
{
    // Without a builder view the stored value is kept.
    if (!builder)
        return stored;
    // JSON.stringify returns the element's value as a quoted, escaped JSON string, or "null" when
    // no element has that id. The parse below then yields a string or a non-string.
    const wxString script = wxString::Format(
        "(function(){var e=document.getElementById('%s');return JSON.stringify(e?e.value:null);})()", id);
    wxString out;
    try {
        // wxLogNull silences toolkit logging only while it lives, for the script run and the
        // parse.
        wxLogNull quiet;   // a page not yet loaded is no error to show
        if (!builder->run_script(script, &out))
            return stored;
        const nlohmann::json value = nlohmann::json::parse(to_utf8(out));
        if (!value.is_string())
            return stored;
        return wxString::FromUTF8(value.get<std::string>());
    } catch (const std::exception&) {
        return stored;
    }
}

void settingsdlg::open_feature_page(const char* path)
{
    const wxString url = wxString::FromUTF8(get_server_url()) + path;
    const wxString lower = url.Lower();
    if (!lower.StartsWith("http://") && !lower.StartsWith("https://"))
        return;
    if (open_browser)
        open_browser(url);
    else
        launch_browser(url);
}

void settingsdlg::on_watermark(wxCommandEvent&)
{
    // With a watermark already set: Change (Yes) goes on to the file dialog, Clear (No) empties
    // it, and Cancel does nothing.
    if (!setting::watermark.get().empty()) {
        wxMessageDialog ask(this, "Watermark is already set.", "Partwright", wxYES_NO | wxCANCEL);
        ask.SetYesNoCancelLabels("Change", "Clear", wxMessageDialog::ButtonLabel(wxID_CANCEL));
        const int answer = ask.ShowModal();
        if (answer == wxID_NO) {
            setting::watermark.set("");
            return;
        }
        if (answer != wxID_YES)
            return;
    }
    wxFileDialog choose(this, "Select a file", "", "", platform::image_files_wildcard(),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "filedlg");
    platform::fit_file_dialog(choose);
    if (choose.ShowModal() == wxID_OK)
        setting::watermark.set(choose.GetPath());
}

namespace {

void edit_text_setting(wxWindow* parent, const char* message, const text_setting& value)
{
    // The entry starts from the stored text. OK writes at once, outside the batch of EndModal;
    // Cancel leaves the setting as it was.
    wxTextEntryDialog entry(parent, message, "Partwright", value.get(),
                            wxOK | wxCANCEL | wxCENTRE | wxTE_MULTILINE);
    if (entry.ShowModal() == wxID_OK)
        value.set(entry.GetValue());
}

}

void settingsdlg::on_checkout_instructions(wxCommandEvent&)
{
    edit_text_setting(this, "Enter additional checkout instructions:", setting::checkout_instructions);
}

void settingsdlg::on_return_policy(wxCommandEvent&)
{
    edit_text_setting(this, "Enter return policy description:", setting::return_policy);
}

void settingsdlg::on_inventory_options(wxCommandEvent&)
{
    // The inventory options dialog is shown modally over this one; nothing is read back from it
    // here.
    inventoryoptions dlg(this);
    dlg.ShowModal();
}

void settingsdlg::on_surcharge(wxCommandEvent&)
{
    surchargedlg dlg(this, weight_surcharge, size_surcharge);
    dlg.ShowModal();
}

void settingsdlg::on_auction(wxCommandEvent&)
{
    // Checking Auction removes the last two entries, which unchecking appends as "30 days" and
    // "GTC", so this relies on those two being last. When the removed entry was the selected one,
    // the fourth entry (index 3) is selected.
    if (auction->GetValue()) {
        for (int i = 0; i < 2 && duration->GetCount() > 0; ++i)
            duration->Delete(duration->GetCount() - 1);
        if (duration->GetSelection() == wxNOT_FOUND)
            duration->SetSelection(3);
    } else {
        duration->Append("30 days");
        duration->Append("GTC");
    }
}

void settingsdlg::make_template_current(const std::string& bytes)
{
    const wxString text = decode_template_bytes(bytes);
    // template_chosen makes OK write the template even when its text equals the one opened.
    template_chosen = true;
    html->SetValue(text);
    // The new text is served and shown in the preview at once.
    show_template(text);
}

void settingsdlg::on_choose_template(wxCommandEvent&)
{
    choosetmplt chooser;
    if (chooser.ShowModal() == wxID_OK)
        make_template_current(chooser.html);
}

void settingsdlg::on_load_template(wxCommandEvent&)
{
    wxFileDialog choose(this, "Select a file", wxString::FromUTF8(platform::program_folder() + "/templates"), "",
                        "HTML files (*.html; *.html)|*.htm;*.html", wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    platform::fit_file_dialog(choose);
    if (choose.ShowModal() != wxID_OK)
        return;
    // The file is read in binary, so its bytes reach decode_template_bytes unchanged.
    std::ifstream in(choose.GetPath().utf8_string(), std::ios::binary);
    std::string bytes;
    if (in)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that cannot be read is no template: the current one stays.
    if (!in || in.bad() || bytes.empty()) {
        platform::message_box("Failed to read the template " + choose.GetPath() + ".", "Message", wxOK, this);
        return;
    }
    make_template_current(bytes);
}

void settingsdlg::on_html_changed(wxBookCtrlEvent& event)
{
    // The page on the server is replaced before the view reloads its address. With no address
    // there is no server, and the view is not updated here.
    set_preview_page(to_utf8(html->GetValue()));
    if (preview && !preview_address.empty())
        preview->load_url(preview_address);
    // Skip lets the page change go ahead.
    event.Skip();
}
