#pragma once
// The listing form: the right-hand pane of the listing page, every field of
// the eBay listing that the seller checks or completes before Next. It is
// filled from the part template, the model, the item specifics, the
// settings and (the price boxes) the price research, and read back as a
// `listing_form` by Next.
//
// Requests (the stock number, the fitment lookups of the "Fits: " button)
// run off the GUI thread; their answers are put in only while the form is
// alive, and a fitment answer only when no newer lookup was started. GUI
// thread.
#include "listing/assemblelisting.h"
#include "listing/listingpageservices.h"

#include <wx/scrolwin.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class shipping_section;
struct history_listing;
class wxButton;
class wxCheckBox;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
struct model;
struct part;

class listing_form_panel : public wxScrolledWindow {
public:
    // How long the MPN box must stay unchanged before the "Fits: " count is
    // looked up again.
    static constexpr int fits_delay_ms = 2000;

    struct hooks {
        // The first fitment rows of the form's MPN (empty rows are not
        // reported): the page starts eBay's compatibility check with them.
        std::function<void(const std::set<fitmentrow>&)> first_fitment;
        // "Save for part" of the shipping section.
        std::function<void()> save_shipping;
    };

    // templ is the page's copy of the part template: the store category
    // box may give it its store category path.
    listing_form_panel(wxWindow* parent, const wxString& title, const wxString& description, part& templ,
                       const model& vehicle, const std::map<wxString, wxString>& specifics,
                       const wxString& condition, listing_page_services services, hooks form_hooks);
    ~listing_form_panel() override;

    // The fields as the user left them.
    listing_form values() const;

    wxTextCtrl* title_box() const { return title_text; }
    wxStaticText* title_counter_label() const { return title_counter; }
    wxTextCtrl* description_box() const { return description_text; }
    wxTextCtrl* price_box() const { return price_text; }
    wxTextCtrl* buy_it_now_box() const { return bin_text; }   // null without "BIN Price:"
    wxTextCtrl* mpn_box() const { return mpn_text; }
    wxTextCtrl* stock_number_box() const { return stock_number_text; }
    wxTextCtrl* subtitle_box() const { return subtitle_text; }
    wxTextCtrl* video_box() const { return video_text; }
    wxTextCtrl* mileage_box() const { return mileage_text; }
    wxButton* fits_button() const { return fits; }             // null when fitment does not apply
    shipping_section* shipping() const { return shipping_part; }
    // The control of a field of the listing record; null when the form has
    // none (the shipping rows' fields, "Start Price" without "BIN Price:").
    wxWindow* control_of(const listing_field& field) const;
    bool assembly() const { return is_assembly; }
    // Fitment lookups started so far (the first one and one per timer tick).
    int fitment_lookups() const { return lookups_started; }

    // Fills the form from a listing sent before ("Try again" in the history):
    // every field of the listing record that has a control here, and the
    // first shipping row of each side (its UUID travels in the session).
    void restore(const history_listing& record);
    // The prices came from a listing sent before: the page's first research
    // proposes none (the searches the seller starts do).
    bool prices_restored() const { return restored_prices; }
    // The seller typed into the form or changed one of its choices since it
    // was built (the program's own fills do not count).
    bool edited() const { return seller_edited; }

    // The title box's handler: keeps 80 characters and the selection, and
    // updates the counter.
    void on_title_text();
    // The MPN box changed: the "Fits: " count follows fits_delay_ms later.
    void on_mpn_text_changed();
    // The timer's tick: looks the MPN box's numbers up (off the GUI thread).
    void update_fits_label();
    // "Fits: ": the fitment dialog of the numbers.
    void on_fits_button();
    // "Browse..." beside "Video:".
    void on_choose_video();

private:
    // The form, one section of the grid at a time; each section binds the
    // controls of its fields.
    void build_fields(const wxString& title, const wxString& description, part& templ, const model& vehicle,
                      const std::map<wxString, wxString>& specifics, const wxString& condition);
    void build_texts(wxSizer* grid, const wxString& title, const wxString& description);
    void build_subtitle(wxSizer* grid);
    void build_money(wxSizer* grid);
    void build_numbers(wxSizer* grid, const part& templ, const std::map<wxString, wxString>& specifics,
                       const wxString& condition);
    void build_shipping(wxSizer* grid, part& templ);
    void build_package(wxSizer* grid, const part& templ);
    void build_stock(wxSizer* grid, part& templ, const model& vehicle);
    void build_declared_boxes(wxSizer* grid);
    void add_label(wxSizer* grid, const wxString& text);
    wxTextCtrl* new_text(const wxString& value, const wxString& hint = {}, long style = 0);
    // A row of its own: the field's name as the label and the hint of a
    // text box that shows it.
    wxTextCtrl* add_text_row(wxSizer* grid, const listing_field& field, const wxString& value);
    void start_stock_number();
    void start_fitment_lookup(bool first);
    void bind_field(const listing_field& field, wxWindow* control, std::function<wxString()> get,
                    std::function<void(const wxString&)> set);
    void bind_field(const listing_field& field, wxTextCtrl* box);
    void bind_field(const listing_field& field, wxCheckBox* box);

    // A listing record field and the control that shows it.
    struct field_control {
        const listing_field* field;
        wxWindow* window;
        std::function<wxString()> get;
        std::function<void(const wxString&)> set;
    };
    std::vector<field_control> field_controls;
    // Fields the form shows nowhere on purpose.
    std::vector<const listing_field*> left_out;

    listing_page_services services;
    hooks page;
    bool is_assembly = false;
    bool restored_prices = false;
    bool seller_edited = false;
    const model& vehicle;
    wxTimer fits_timer;
    std::uint64_t lookup_serial = 0;
    int lookups_started = 0;

    wxTextCtrl* title_text = nullptr;
    wxStaticText* title_counter = nullptr;
    wxTextCtrl* subtitle_text = nullptr;
    wxStaticText* subtitle_counter = nullptr;
    wxTextCtrl* description_text = nullptr;
    wxTextCtrl* price_text = nullptr;
    wxTextCtrl* bin_text = nullptr;
    wxTextCtrl* mpn_text = nullptr;
    wxButton* fits = nullptr;
    wxTextCtrl* video_text = nullptr;
    shipping_section* shipping_part = nullptr;
    wxTextCtrl* mileage_text = nullptr;
    wxTextCtrl* stock_number_text = nullptr;
    wxSize small_box;   // the price box's size, shared by the small boxes
};
