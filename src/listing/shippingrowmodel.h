#pragma once
// The shipping section of the listing page without its controls: the rows a
// part template starts the form with, what each row's service box offers,
// where "Add Another" puts a row, and the ship-to locations of the
// "Worldwide" button.
#include "core/part.h"
#include "ebay/shippingchoice.h"
#include "listing/shippingblocks.h"

#include <wx/string.h>

#include <map>
#include <set>
#include <vector>

// The rows of a new listing form: one domestic row per domestic option of
// the template (one empty row when it has none), the rate "0" for each when
// free_shipping is set and "Flat" chosen then too; the international rows
// with their locations unless no_international is set (then none, and no
// international mode chosen). Rates are written in the C locale.
shipping_rows shipping_rows_for_part(const part& p, bool free_shipping, bool no_international);
// The same with the settings "Free Shipping" and "No International Shipping".
shipping_rows shipping_rows_for_part(const part& p);

// What a row's service box offers and selects when it is (re)filled for the
// kind: the first domestic row has no "-" item, every other row starts with
// "-". current is the text the box shows now.
shipping_choice shipping_row_choices(const shipping_services& services, const wxString& current, bool flat,
                                     bool international, size_t row_index);

// The item index in the section's sizer where "Add Another" puts a new row:
// under the last domestic row, or under the last international row.
int domestic_row_position(size_t domestic_rows);
int international_row_position(size_t domestic_rows, size_t international_rows);

// The label of a "Worldwide" button: the codes joined by ", ", or
// "Worldwide" for none.
wxString location_label(const std::vector<wxString>& codes);
wxString location_label(const std::set<wxString>& codes);

// The outcome of the "Select Locations:" dialog.
struct location_choice {
    std::set<wxString> codes;
    wxString label;     // the codes in the dialog's order
};
// The descriptions chosen (in the dialog's order) turned into their codes
// through the shipping locations (description -> code); a description that is
// not among them is skipped.
location_choice choose_locations(const std::map<wxString, wxString>& locations,
                                 const std::vector<wxString>& chosen);
