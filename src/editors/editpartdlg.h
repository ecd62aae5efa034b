#pragma once
// The part template editor ("Edit Part", or "Bulk Edit" with bulk). It edits
// a copy of the template and puts the copy into the template only when OK
// passes its checks, so Cancel leaves the template as it was; the caller
// saves it. `current` is the vehicle in view, kept but not read. ShowModal
// gives wxID_OK when the user accepted.
//
// In bulk mode the template is a blank one (make_bulk_template, bulkedit.h):
// there are no title, listing title, price search words or picture controls,
// no checks, and empty boxes come back as the unchanged markers (-1 in whole
// numbers, NaN in prices, empty texts) for apply_bulk_edit.
//
// A built-in template may change only its store category, stock location,
// minimum pictures and shipping.
#include "core/money.h"
#include "core/part.h"
#include "core/tag.h"
#include "ebay/categories.h"
#include "editors/bulkedit.h"
#include "editors/partpicturefiles.h"

#include <wx/dialog.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct model;
class part_picture_section;
class part_shipping_section;
class part_specifics_section;
class wxButton;
class wxComboBox;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
class wxTextEntry;
class wxWindow;

class editpartdlg : public wxDialog {
public:
    editpartdlg(wxWindow* parent, part* target, const model* current, bool bulk);
    ~editpartdlg() override;
    void EndModal(int code) override;

    // A check of the caller's that OK runs after the editor's own, on the
    // template as OK would store it (in bulk mode the blank template): a
    // text it returns is shown and the editor stays open with the edit.
    void set_ok_check(std::function<wxString(const part& edited)> check);

    // After OK, what the picture files need: the new picture and the
    // template's picture file, title and group when the editor opened, for
    // place_accepted_picture (editors/partpicturefiles.h), which the caller
    // runs off the GUI thread once it has taken the edit, before it stores
    // the template (a new picture drops the template's picture address). OK
    // itself moves no file. Nothing when OK did not accept, or once taken.
    std::optional<accepted_picture> take_accepted_picture();

    // The copy being edited.
    const part& edited() const { return working_; }
    // The shipping types the user switched to (for apply_bulk_edit).
    bulk_shipping_types chosen_shipping_types() const;

    // Controls (null when absent in the mode), for the handlers and tests.
    wxTextCtrl* title_box = nullptr;
    wxTextCtrl* listing_title_box = nullptr;
    wxTextCtrl* keywords_box = nullptr;
    wxButton* auto_fill_button = nullptr;
    wxTextCtrl* min_price_box = nullptr;
    wxTextCtrl* max_price_box = nullptr;
    wxButton* variations_button = nullptr;
    wxTextCtrl* group_box = nullptr;
    wxButton* groups_button = nullptr;
    wxButton* default_condition_button = nullptr;
    wxButton* tag_groups_button = nullptr;
    wxButton* category_button = nullptr;
    wxComboBox* store_category_box = nullptr;
    wxTextCtrl* stock_location_box = nullptr;
    wxComboBox* min_pictures_box = nullptr;
    wxTextCtrl* weight_lb_box = nullptr;
    wxTextCtrl* weight_oz_box = nullptr;
    wxTextCtrl* width_box = nullptr;
    wxTextCtrl* length_box = nullptr;
    wxTextCtrl* depth_box = nullptr;
    std::unique_ptr<part_picture_section> picture;   // null in bulk mode
    std::unique_ptr<part_shipping_section> domestic;
    std::unique_ptr<part_shipping_section> international;
    std::unique_ptr<part_specifics_section> specifics;

    // The actions of the buttons. The choosers of variations, groups, the
    // default condition and tag groups first fetch their lists off the GUI
    // thread (the button disabled, the busy cursor showing) and open once
    // they arrive.
    void on_auto_fill();
    void on_category();
    void on_variations();
    void on_groups();
    void on_default_condition();
    void on_tag_groups();
    // The choosers, once their lists are at hand.
    void choose_variations(const std::vector<wxString>& choices);
    void choose_groups(const std::vector<wxString>& choices);
    void choose_default_condition(const std::vector<tag>& conditions);
    void choose_tag_groups(const std::vector<tag>& conditions, const std::vector<tag>& tags,
                           const std::vector<tag>& damages);
    // The category the Category button shows, as a category id or text.
    void set_category_label(const wxString& category);

private:
    // The editor, one section at a time from the top. Each section makes the
    // controls of its values, binds the boxes that OK reads back into the
    // edited copy, and disables what a built-in template may not change.
    void build_sections();
    void build_names_and_prices(wxSizer* main);
    void build_condition_choices(wxSizer* main);
    void build_places(wxSizer* main);
    void build_weight_and_size(wxSizer* main);
    void build_shipping_and_specifics(wxSizer* main);
    wxStaticText* new_label(const wxString& text);
    // A button of one of the editor's actions: for a built-in template it is
    // disabled and does nothing.
    wxButton* action_button(const wxString& label, void (editpartdlg::*action)(), long style = 0);
    // Disables the controls (null ones are skipped) for a built-in template.
    void fixed_when_builtin(std::initializer_list<wxWindow*> controls);

    // When OK reads a bound box: the texts, then (after the shipping rows)
    // the whole numbers, then the prices; the first box refused is named.
    enum class read_stage { text, count, price };
    struct bound_box {
        read_stage stage;
        wxWindow* window;               // focused when refused
        // Into the edited copy; the box's refusal when it holds no value it
        // takes, empty when read.
        std::function<std::string()> read;
    };
    wxTextCtrl* text_box_for(wxString& value);
    wxTextCtrl* count_box_for(int& value, const char* refusal);
    wxTextCtrl* price_box_for(money& value, const char* name);
    void bind_text(wxTextEntry* box, wxString& value);
    void bind_count(wxWindow* window, wxTextEntry* box, int& value, const char* refusal);
    bool read_bound(read_stage stage);
    bool read_boxes();

    std::vector<bound_box> bound_;

    part* target_;
    const model* current_;
    bool bulk_;
    part working_;
    wxString picture_file_;       // the template's picture file when the editor opened
    wxString opened_title_;       // the template's title and group when the editor opened
    wxString opened_group_;
    bool picture_pending_ = false;
    std::function<wxString(const part& edited)> ok_check_;   // OK passed; its picture not taken yet
    categorytree tree_;
    wxString category_label_;     // what the Category button shows (with "&&")
};
