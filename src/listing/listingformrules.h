#pragma once
// What the listing form starts with and what its buttons offer, decided
// without a window: the starting title, the research boxes' starting texts,
// whether the part gets the "Fits: " button, the MPN box's hint, the stock
// number, and the categories the fitment-mismatch dialog offers.
#include "editors/fitment.h"

#include <wx/string.h>

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The title the form starts with. A title longer than 80 characters is cut
// before the last space at or before position 80 (the words that do not fit
// are dropped); without a space among its first 81 characters it stays whole
// (the title box then keeps its first 80 characters).
wxString starting_title(const wxString& title);

// The title box's limit applied to a typed or pasted text: its first 80
// characters.
wxString limited_title(const wxString& text);

// "12/80".
wxString title_counter_text(std::size_t length);

// The research boxes' starting texts.
struct research_start {
    wxString search;    // the model's keywords, a blank, maybe the template's keywords
    wxString or_text;   // "(mpn)" with every ";" made ","; empty without an MPN
};
// model_keywords: the vehicle model's keywords; part_keywords: the part
// template's; part_group: the vehicle type the road started from. The
// template's keywords are left out only when there is an MPN, the model has
// no keywords and the group is neither "Apparel" nor "Tires & Accessories".
research_start research_start_texts(const wxString& model_keywords, const std::map<wxString, wxString>& specifics,
                                    const wxString& part_keywords, const wxString& part_group);

// Whether the form gets the "Fits: " button and the compatibility check:
// not for the parts-and-accessories category branch (under 6747), nor for
// the groups "Aircraft", "Boat" and "Tires & Accessories" (any case).
bool fitment_applies(bool category_under_6747, const wxString& group);

// "MPN / UPC" when the category lies under 6747 and the eBay condition id of
// the condition's display name is 1000 (new); "MPN" otherwise.
wxString mpn_hint(bool category_under_6747, const std::map<int, std::string>& condition_values,
                  const wxString& condition);

// The numbers behind the MPN box: an assembly's box split at ";" (a
// backslash keeps the next ";"), else the whole text; empty pieces are left
// out, so an empty box gives none.
std::set<wxString> fitment_numbers(const wxString& mpn_box, bool assembly);


// Where the stock number comes from: the maker's server ("/nextnumber")
// with "Incremental Inventory" on and "Use Salvagedesk" off; otherwise the
// box is empty and disabled.
bool stock_number_from_server(int incremental_inventory, int use_salvagedesk);

// The stock-number box after the server's reply: the reply trimmed; a
// failed request (no reply) leaves it empty. The box stays enabled either way.
wxString stock_number_of_reply(const std::optional<std::string>& reply);

// A category the fitment-mismatch dialog offers for a vehicle type.
struct category_offer {
    wxString label;            // Change category to "Other Motorcycle Parts"
    std::string category_id;   // decimal
};
// The general parts category of a vehicle type (exact match); none for
// other types.
std::optional<category_offer> vehicle_type_category(const std::string& type);
// One offer per vehicle type among the rows (in their order), in the order
// of the types' first appearance; types without a category offer nothing.
std::vector<category_offer> mismatch_offers(const std::set<fitmentrow>& rows);
