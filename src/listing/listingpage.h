#pragma once
// The listing page: the form of one listing, its pictures and the price
// research. Until the form is built the page says so and shows the title
// and description it was given (windows "title" and "description").
//
// The page owns its controls; the main window creates it (as its page in
// view) and reaches it only through the members below. GUI thread.
#include "listing/researchrows.h"

#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/string.h>

#include <atomic>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

class HttpCaptureServer;
struct relist_record;
class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxContextMenuEvent;
class wxKeyEvent;
class wxListCtrl;
class wxMouseEvent;
class wxRadioButton;
class wxSplitterEvent;
class wxStaticBitmap;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;
class wxWindowDestroyEvent;

class listing_page : public wxPanel {
public:
    listing_page(wxWindow* parent, const wxString& title, const wxString& description);
    ~listing_page() override;
    listing_page(const listing_page&) = delete;
    listing_page& operator=(const listing_page&) = delete;

    // Next on the listing page: assembles the listing and starts its upload.
    // Frame lock held.
    void list_item();

    // --- the form --------------------------------------------------------
    void on_title_text(wxCommandEvent& event);
    void on_fits_button(wxCommandEvent& event, bool assembly);
    void update_fits_label(wxButton* fits, bool assembly);
    void on_mpn_text_changed(wxCommandEvent& event);
    void on_fits_button_destroyed(wxWindowDestroyEvent& event);
    void on_choose_video(wxCommandEvent& event);
    void on_vertical_split_moved(wxSplitterEvent& event);
    void on_horizontal_split_moved(wxSplitterEvent& event);
    void on_save_shipping_for_part(wxCommandEvent& event);
    std::pair<wxComboBox*, wxTextCtrl*> add_shipping_row(int position, bool international, bool flat);
    void on_add_domestic_row(wxCommandEvent& event);
    void on_add_international_row(wxCommandEvent& event);
    void on_domestic_flat(wxCommandEvent& event);
    void on_domestic_calculated(wxCommandEvent& event);
    void on_international_flat(wxCommandEvent& event);
    void on_international_calculated(wxCommandEvent& event);
    void on_worldwide(int index);
    // Fills the form from a history record being listed again (listing/relist.h).
    void fill_from_history(const relist_record& record);

    // --- price research ----------------------------------------------------
    void search_prices(wxCommandEvent& event);
    // A research-row thumbnail arrived (through the frame guard, from a
    // network thread).
    void on_research_thumbnail(wxListCtrl* list, long row, const std::string& reply);
    void on_research_key(wxKeyEvent& event);
    void on_more_results(wxCommandEvent& event);
    void on_research_hover(wxMouseEvent& event);
    void on_active_order(wxCommandEvent& event);
    void on_sold_order(wxCommandEvent& event);
    void on_show_titles(wxCommandEvent& event);
    void on_research_menu(wxContextMenuEvent& event);
    void on_edit_price(wxCommandEvent& event);
    void on_edit_listing(wxCommandEvent& event);

    // --- pictures and cameras ----------------------------------------------
    // The picture-count line ("pictureStatus"): the listing's pictures
    // against the larger of the part's and the "Min Pictures" minimum.
    void update_picture_status(int pictures, int part_minimum);
    // The phone capture server's callback (on the server's thread).
    void on_phone_upload(const char* data, unsigned size, const char* filename);
    bool add_picture(const wxString& path);
    void reload_photo_list();
    void show_preview(wxListEvent& event);
    void on_add_pictures(wxCommandEvent& event);
    void on_take_picture(wxCommandEvent& event);
    void on_mobile_capture(wxCommandEvent& event);
    void on_delete_pictures(wxCommandEvent& event);
    void on_rotate_left(wxCommandEvent& event);
    void on_rotate_right(wxCommandEvent& event);
    void on_crop(wxCommandEvent& event);
    void on_brightness(wxCommandEvent& event);
    void on_auto_brightness(wxCommandEvent& event);
    void on_auto_crop_mode(wxCommandEvent& event);
    void stop_ccapi_polling(const std::shared_ptr<std::atomic<bool>>& running);

private:
    research_rows research;
    std::unique_ptr<HttpCaptureServer> capture_server;   // while the page is shown
    void* camera_ref = nullptr;                          // the page's camera; null = none

    // Pictures and research. Each image list is given to its control before
    // the one it replaces is deleted; the controls go before the lists do.
    std::unique_ptr<wxImageList> picture_images;
    std::unique_ptr<wxImageList> research_images;
    wxListCtrl* photo_list = nullptr;
    wxStaticBitmap* photo_preview = nullptr;
    wxBitmapButton* auto_crop_button = nullptr;
    wxStaticText* picture_status = nullptr;
    wxListCtrl* active_list = nullptr;
    wxListCtrl* sold_list = nullptr;
    wxStaticText* active_header = nullptr;
    wxStaticText* sold_header = nullptr;
    wxChoice* active_order_choice = nullptr;
    wxChoice* sold_order_choice = nullptr;
    wxTextCtrl* search_text = nullptr;
    wxTextCtrl* or_text = nullptr;
    wxTextCtrl* min_price_text = nullptr;
    wxTextCtrl* max_price_text = nullptr;
    float research_min = 0;
    float research_max = 0;
    bool no_compatibility = false;

    // The form.
    wxTextCtrl* listing_title_text = nullptr;
    wxStaticText* title_counter = nullptr;
    wxTextCtrl* subtitle_text = nullptr;
    wxTextCtrl* description_text = nullptr;
    wxTextCtrl* price_text = nullptr;
    wxTextCtrl* bin_text = nullptr;
    wxCheckBox* best_offer_check = nullptr;
    wxTextCtrl* quantity_text = nullptr;
    wxTextCtrl* brand_text = nullptr;
    wxTextCtrl* mpn_text = nullptr;
    wxTextCtrl* video_text = nullptr;
    wxStaticBox* shipping_box = nullptr;
    wxRadioButton* domestic_flat = nullptr;
    wxRadioButton* domestic_calculated = nullptr;
    wxRadioButton* international_flat = nullptr;
    wxRadioButton* international_calculated = nullptr;
    wxTextCtrl* length_text = nullptr;
    wxTextCtrl* width_text = nullptr;
    wxTextCtrl* depth_text = nullptr;
    wxTextCtrl* pounds_text = nullptr;
    wxTextCtrl* ounces_text = nullptr;
    wxComboBox* store_category_box = nullptr;
    wxTextCtrl* mileage_text = nullptr;
    wxTextCtrl* batch_text = nullptr;
    wxTextCtrl* stock_location_text = nullptr;
    wxTextCtrl* stock_number_text = nullptr;
    // Shipping rows: (service box, rate box) and (rate box, service box, ship-to codes).
    std::vector<std::pair<wxComboBox*, wxTextCtrl*>> domestic_rows;
    std::vector<std::tuple<wxTextCtrl*, wxComboBox*, std::set<wxString>>> international_rows;
};
