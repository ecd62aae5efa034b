#pragma once
// The "Settings" dialog: the seller's profile and the defaults every listing
// takes (listing options, returns, payment, shipping, inventory numbering,
// scheduling, subtitles, the HTML listing template).
//
// The constructor reads every value with its default; OK checks "PayPal:"
// and "Postal Code:" and writes every value back; Cancel and the close box
// write nothing. The watermark, checkout instructions, return policy and
// inventory tag options are written by their own dialogs at once. Opening
// the dialog starts the template preview server when none runs and serves
// this dialog's template there.
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>

#include "platform/webview.h"
#include "settings/settingsvalues.h"

class settingsdlg : public wxDialog {
public:
    explicit settingsdlg(wxWindow* parent);
    ~settingsdlg() override;
    void EndModal(int code) override;

    // Test seams: build without the two web views (the builder's values then
    // stay as stored), and what opens the feature pages.
    static bool use_web_views;
    static std::function<void(const wxString&)> open_browser;

    wxTextCtrl* first_name = nullptr;
    wxTextCtrl* last_name = nullptr;
    wxTextCtrl* paypal = nullptr;
    wxChoice* country = nullptr;
    wxTextCtrl* phone = nullptr;
    wxTextCtrl* postal_code = nullptr;
    wxCheckBox* add_compatibility = nullptr;
    wxCheckBox* min_pictures_box = nullptr;
    wxChoice* min_pictures = nullptr;
    wxRadioButton* all_caps = nullptr;
    wxRadioButton* initial_caps = nullptr;
    wxCheckBox* domestic_returns_box = nullptr;
    wxComboBox* domestic_returns = nullptr;
    wxChoice* domestic_paid_by = nullptr;
    wxCheckBox* international_returns_box = nullptr;
    wxComboBox* international_returns = nullptr;
    wxChoice* international_paid_by = nullptr;
    wxChoice* restocking_fee = nullptr;
    wxCheckBox* auto_pay = nullptr;
    wxCheckBox* credit_cards = nullptr;
    wxCheckBox* best_offer = nullptr;
    wxCheckBox* auction = nullptr;
    wxChoice* duration = nullptr;
    wxChoice* inventory_number = nullptr;
    wxCheckBox* schedule_box = nullptr;
    wxTextCtrl* schedule_number = nullptr;
    wxChoice* schedule_unit_list = nullptr;
    wxCheckBox* global_shipping = nullptr;
    wxCheckBox* ship_worldwide = nullptr;
    wxCheckBox* free_shipping = nullptr;
    wxCheckBox* no_international = nullptr;
    wxCheckBox* local_pickup = nullptr;
    wxCheckBox* combined_shipping = nullptr;
    wxCheckBox* use_salvagedesk = nullptr;   // sign in through the companion service
    wxTextCtrl* handling_time = nullptr;
    wxTextCtrl* handling_charge = nullptr;
    wxCheckBox* oem_fitment = nullptr;
    wxCheckBox* search_by_mpn = nullptr;
    wxCheckBox* smart_titles = nullptr;
    wxRadioButton* subtitles_on = nullptr;
    wxTextCtrl* default_subtitle = nullptr;
    wxNotebook* notebook = nullptr;
    wxTextCtrl* html = nullptr;
    // The template text as the dialog opened (the built-in welcome page
    // while none is stored), and whether one was chosen or loaded since: OK
    // stores the text only when the seller chose or changed it.
    wxString opened_template;
    bool template_chosen = false;
    // The web views, made once the dialog is on screen; null until then and
    // without web views.
    platform::web_view* preview = nullptr;
    platform::web_view* builder = nullptr;

    surcharge_bands weight_surcharge{};
    surcharge_bands size_surcharge{};

    // The preview's address ("" when no preview server could start).
    std::string preview_address;

    // Handlers (tests call some of them directly).
    void on_watermark(wxCommandEvent& event);
    void on_return_policy(wxCommandEvent& event);
    void on_auction(wxCommandEvent& event);
    void on_inventory_options(wxCommandEvent& event);
    void on_checkout_instructions(wxCommandEvent& event);
    void on_surcharge(wxCommandEvent& event);
    void on_choose_template(wxCommandEvent& event);
    void on_load_template(wxCommandEvent& event);
    void on_html_changed(wxBookCtrlEvent& event);

    // Makes template bytes the dialog's template text: shown in the preview
    // at once and put into the HTML text.
    void make_template_current(const std::string& bytes);

    // Opens "<server>/<path>" of the maker's site when it is http(s).
    void open_feature_page(const char* path);

private:
    // The dialog's parts, built in this order: the rows of listing settings,
    // the features box, and the subtitle, template rows and template area
    // (with the features beside it).
    wxSizer* build_rows(wxWindow* body);
    void build_profile_rows(wxWindow* body, wxSizer* rows);
    void build_terms_rows(wxWindow* body, wxSizer* rows);
    void build_shipping_rows(wxWindow* body, wxSizer* rows);
    wxSizer* build_features(wxWindow* body);
    void build_template_area(wxWindow* body, wxSizer* top, wxSizer* features);
    wxButton* bound_button(wxWindow* parent, const char* text, void (settingsdlg::*handler)(wxCommandEvent&));
    // Serves the template text and shows it in the preview.
    void show_template(const wxString& text);
    // Shows the template served (text when none could be) in the preview,
    // when there is one.
    void show_in_preview_view(const wxString& text);
    // Makes the preview's web view in its panel, and the builder's once the
    // preview has loaded the template (its web process starting meanwhile
    // would share the machine with the preview's).
    void add_web_views();
    void add_builder();

    wxPanel* preview_page = nullptr;
    wxPanel* builder_page = nullptr;   // null without web views
    bool web_views_asked = false;
    bool builder_asked = false;

    wxString stored_my_image;
    wxString stored_video;

    // The builder input's current value; the stored one when the page or
    // the input cannot be read.
    wxString builder_value(const char* id, const wxString& stored);
};

// The two returns rows' days ("Domestic Returns Within", "International
// Returns Within"; 30 each when absent).
void read_returns_within(int& domestic, int& international);
