#pragma once
// The "Product Identifiers" section of the part template editor: a row per
// item specific (name, value, delete) and one empty row at the bottom for a
// new one. Name boxes offer the item aspects eBay defines for the template's
// category, fetched in the background and kept for the whole run; choosing a
// name offers its values.
#include "core/specific.h"
#include "ebay/aspects.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class wxComboBox;
class wxFlexGridSizer;
class wxStaticBoxSizer;
class wxWindow;

// The aspects kept for a category text (the template's category field) for
// the whole run; empty when none arrived yet.
ebay::aspectmap kept_aspects(const wxString& category);
void keep_aspects(const wxString& category, const ebay::aspectmap& aspects);

class part_specifics_section {
public:
    // Rows for the specifics, then an empty row unless builtin (whose rows
    // are read-only). Aspects are asked for a category that has a number.
    part_specifics_section(wxWindow* dialog, const wxString& category, const std::vector<specific>& specifics,
                           bool builtin);
    ~part_specifics_section();

    wxStaticBoxSizer* box() const { return box_; }

    // (name, value) of every row, top to bottom.
    std::vector<std::pair<wxString, wxString>> texts() const;

    // A row's controls; cleared when the row or the section goes, so that
    // late answers find nothing to change.
    struct row {
        wxComboBox* name = nullptr;
        wxComboBox* value = nullptr;
        wxWindow* remove = nullptr;   // null for the empty row and read-only rows
        wxString made_with;           // the name the row was made with
    };
    std::vector<std::shared_ptr<row>> rows;

    void add_row(const specific* s);
    void on_specific_name(const std::shared_ptr<row>& r);
    void on_specific_value(const std::shared_ptr<row>& r);
    void on_delete(std::shared_ptr<row> r);   // by value: r may be an element of rows
    // Puts aspects that arrived into every row's name box.
    void on_aspects(const ebay::aspectmap& aspects);

private:
    void ask_aspects();

    wxWindow* dialog_;
    wxString category_;
    bool builtin_;
    wxStaticBoxSizer* box_ = nullptr;
    wxFlexGridSizer* grid_ = nullptr;
};
