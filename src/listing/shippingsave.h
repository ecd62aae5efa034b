#pragma once
// "Save for part" of the listing page without its controls: the page's
// shipping rows (and, for the user's own templates, the package) written
// into the catalogue's part template.
#include "core/part.h"
#include "listing/shippingblocks.h"

#include <wx/string.h>

#include <string>
#include <vector>

class wxWindow;

// The texts of the listing page's "Size (inches):" and "Weight:" boxes.
struct package_texts {
    wxString length, width, depth;
    wxString pounds, ounces;
};

// Both blocks of the template from the rows: the flat choice and one option
// per row whose service text is neither empty nor "-" (the text as shown,
// the rate read as money, international rows with their locations);
// the discount profile ids stay. A template that is not built-in also takes
// the package sizes and weights, counts as package_problem reads them (an
// empty box is 0).
void save_shipping_to_part(const shipping_rows& rows, const package_texts& package, part& p);

// The message for the first package box that holds no count ("12.7", "x",
// "3 lb"; core/moneytext.h), as "Weight is invalid."; empty when every box
// is empty or holds one. "Save for part" saves nothing otherwise.
wxString package_problem(const package_texts& package);

// The refusal of the first rate box of the rows that is no money box of 0 or
// more (core/moneytext.h read_money_box; empty is 0); empty when every one
// reads. "Save for part" saves nothing otherwise.
std::string shipping_rates_refusal(const shipping_rows& rows);

// Finds the first template of the list equal to current and saves the rows
// into it; null (and nothing changed) when the list has none, which the
// seller is told as not_saved_for_a_template_gone says.
std::string not_saved_for_a_template_gone(const part& current);
part* save_shipping_for_part(std::vector<part>& parts, const part& current, const shipping_rows& rows,
                             const package_texts& package);

// "Save for part" itself: the rows saved into the catalogue's template equal
// to `chosen` and into `chosen`, and the template sent to the maker's server.
// Said under the program's name once the server took the save (a refusal or
// failure says so itself), also when the page went meanwhile; a rate that
// cannot be read is said and nothing is saved. The catalogue is taken once it
// is at hand (with_parts), also when `page` went meanwhile, while its window
// lives (a close waits for it); `chosen` (held by `page`) is written only
// while the page lives. GUI thread.
void save_shipping_for_template(wxWindow* page, const shipping_rows& rows, const package_texts& package,
                                part& chosen);
