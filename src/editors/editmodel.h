#pragma once
// The "Edit model" dialog: edits a vehicle model in place (make, model lines
// with their years, title and search prefixes, store category, vehicle type)
// and offers eBay's compatibility values as choices: the makes, the models of
// the make, the submodels of a model and the years of a submodel. Lookups run
// off the GUI thread; a box fills when its values arrive, and the dialog
// says that it waits meanwhile. ShowModal gives wxID_OK when the user
// accepted. Add Another, Delete and the empty line a model without lines
// gets change the target even when the dialog is then cancelled; callers
// that must keep their model pass a copy.

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/string.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class wxButton;
class wxComboBox;
class wxGridBagSizer;
class wxStaticText;
class wxTextCtrl;
class wxValidator;
class wxWindow;
struct model;

class editmodel : public wxDialog {
public:
    editmodel(model* target, wxWindow* parent);
    void EndModal(int code) override;

    // (Re)creates every control from the target.
    void build();

    // Handlers (public so that tests drive them as clicks and picks do).
    void on_make();
    void on_model(size_t range);
    void on_submodel(size_t range);
    void on_add_range();              // the change and the new layout follow once the click is handled
    void on_delete_range(size_t range);
    void on_auto_fill_title();
    void on_auto_fill_search();

    std::set<wxString> makes;
    model* target;
    wxComboBox* make_box = nullptr;
    // Per range, in range order; rebuilt by build().
    std::vector<wxComboBox*> model_boxes;
    std::vector<wxComboBox*> submodel_boxes;
    std::vector<wxComboBox*> first_year_boxes;
    std::vector<wxComboBox*> last_year_boxes;
    std::vector<wxButton*> range_buttons;   // "Add Another" (range 0) or "Delete"
    wxTextCtrl* title_box = nullptr;
    wxTextCtrl* search_box = nullptr;
    wxComboBox* store_box = nullptr;
    wxComboBox* vehicle_type_box = nullptr;

    // True while a lookup is out.
    bool waiting() const { return pending_ > 0; }
    // The last lookup failure shown in the dialog; empty when none.
    wxString failure() const { return failure_; }

private:
    // The sections of build(), top to bottom; each binds its boxes to the
    // target's values (validators), read back when the dialog ends or a
    // lookup or button needs them.
    void build_make(wxGridBagSizer* grid);
    void build_range(wxGridBagSizer* grid, size_t i, int row);
    wxTextCtrl* add_prefix_row(wxGridBagSizer* grid, const char* label, int row, wxString& value,
                               void (editmodel::*auto_fill)());
    void build_store_and_type(wxGridBagSizer* grid, int row);
    void add_label(wxGridBagSizer* grid, const char* text, int row);
    void add_wide(wxGridBagSizer* grid, wxWindow* control, int row);   // across the columns of the boxes
    wxComboBox* new_combo(const wxString& value, const wxArrayString& choices, const wxValidator& validator);
    wxComboBox* text_combo_for(wxString& value, const wxArrayString& choices = {});
    wxComboBox* year_combo_for(int& year);

    // Looks values up off the GUI thread; `use` runs with them on the GUI
    // thread unless the controls were rebuilt meanwhile.
    void lookup(const wxString& make, const wxString& model_name, const std::optional<wxString>& submodel,
                std::function<void(const std::set<wxString>&)> use);
    void lookup_done();
    void show_status();
    void fill_makes(const std::set<wxString>& values);

    wxStaticText* status_ = nullptr;
    int pending_ = 0;
    unsigned generation_ = 0;   // counts build() runs
    std::optional<wxArrayString> vehicle_types_;
    wxString failure_;
};
