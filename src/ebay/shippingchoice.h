#pragma once
// eBay shipping services in choice controls: the text a service is shown
// with, refilling a choice with the services of one kind (keeping the
// earlier choice where it can), and turning a chosen text back into a
// service code. The services come from the cached eBay details
// (read_shipping_services: shipping category -> its services). The choice
// control itself is filled by listing/shippingchoicebox.h.
#include "ebay/ebaydetails.h"

#include <wx/string.h>

#include <map>
#include <vector>

using shipping_services = std::map<wxString, std::vector<shippingservice>>;

// The description, followed by " (<min> to <max> business days)" when both
// delivery times are known (not 0).
wxString shipping_service_text(const shippingservice& service);

// The items of a shipping choice. A service's item carries its code;
// category headers and the empty and "-" items carry none.
struct shipping_choice_item {
    wxString text;
    wxString code;
    bool is_service = false;
};
struct shipping_choice {
    std::vector<shipping_choice_item> items;
    int selection = -1;   // -1 = none
};

// What fill_shipping_services puts into a choice whose selected text was
// previous (trimmed): first an empty item (add_empty) and "-" (add_dash);
// then the services of the category "NONE", then every other category in
// map order under a header item with the category's name, its services
// indented by two blanks. Offered are the services of the kind (flat or
// calculated) whose international flag equals international. The item
// selected is the last service whose text before '(' equals that of
// previous, or whose code equals previous; with an empty previous only a
// service without code. Without a match: the first of the empty item, the
// "-" item and the first service that did not match.
shipping_choice shipping_choice_items(const shipping_services& services, const wxString& previous, bool flat,
                                      bool international, bool add_dash, bool add_empty);

// The service code for a choice text (leading blanks ignored), a
// description or a code: a category's name gives the code of its first
// service. Empty when nothing matches.
wxString find_shipping_service(const shipping_services& services, wxString text);
// The same over the cached eBay details.
wxString find_shipping_service(wxString text);
