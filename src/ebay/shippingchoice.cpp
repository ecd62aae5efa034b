/*
 * Builds the items of a shipping choice from services grouped by category, and turns a chosen text
 * back into a service code. shipping_service_text gives the text that both the items and the
 * lookup compare against. shipping_choice_items puts the "NONE" category first and every other
 * category under a header. It picks the selection by matching the earlier text or code.
 * find_shipping_service trims leading blanks, so the two-blank indentation of items under headers
 * still resolves.
 */
#include "ebay/shippingchoice.h"

#include <wx/arrstr.h>

namespace {

// The text before the first '(' (the toolkit's split, backslash as escape).
wxString before_parenthesis(const wxString& text)
{
    // The empty check keeps pieces[0] from being read when the split yields no pieces.
    const wxArrayString pieces = wxSplit(text, '(', '\\');
    return pieces.empty() ? wxString() : pieces[0];
}

bool offered(const shippingservice& s, bool flat, bool international)
{
    // flat picks which flag must be set, and the international flag must equal the request
    // exactly. A service with flat set, calculated clear and international false is offered only
    // for flat=true, international=false.
    return (flat ? s.flat : s.calculated) && s.international == international;
}

}

wxString shipping_service_text(const shippingservice& service)
{
    // Either time being 0 leaves the description alone. Times 2 and 5 give "Standard (2 to 5
    // business days)".
    if (service.time_min == 0 || service.time_max == 0)
        return service.description;
    return wxString::Format("%s (%d to %d business days)", service.description, service.time_min,
                            service.time_max);
}

shipping_choice shipping_choice_items(const shipping_services& services, const wxString& previous, bool flat,
                                      bool international, bool add_dash, bool add_empty)
{
    shipping_choice out;
    int fallback = -1;
    // If both extras are added, the empty item sits at 0 and "-" at 1; the fallback stays 0.
    if (add_empty) {
        out.items.push_back({wxString(), wxString(), false});
        fallback = 0;
    }
    if (add_dash) {
        out.items.push_back({"-", wxString(), false});
        fallback = 0;
    }
    const wxString previous_head = before_parenthesis(previous);
    // Pass 0 takes only "NONE", without header or indentation; pass 1 takes every other category,
    // so "NONE" services always come first.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [category, list] : services) {
            if ((category == "NONE") != (pass == 0))
                continue;
            bool header = false;
            for (const shippingservice& s : list) {
                if (!offered(s, flat, international))
                    continue;
                // The header is added on the first offered service, so a category with none gets
                // no header.
                if (pass == 1 && !header) {
                    out.items.push_back({category, wxString(), false});
                    header = true;
                }
                const wxString text = shipping_service_text(s);
                out.items.push_back({pass == 1 ? "  " + text : text, s.service, true});
                const int index = int(out.items.size()) - 1;
                // The comparison uses the unindented text. Matching by the part before '(' keeps a
                // service whose delivery times changed: "Standard (1 to 3 business days)" matches
                // a current "Standard (2 to 4 business days)" because both heads are "Standard ".
                const bool matches = previous.empty()
                                         ? s.service.empty()
                                         : before_parenthesis(text) == previous_head || previous == s.service;
                // Each later match overwrites the selection, so the last match wins. The fallback
                // records the first non-matching service only when no extra item set it.
                if (matches)
                    out.selection = index;
                else if (fallback == -1)
                    fallback = index;
            }
        }
    }
    if (out.selection == -1)
        out.selection = fallback;
    return out;
}

wxString find_shipping_service(const shipping_services& services, wxString text)
{
    // Dropping leading blanks undoes the indentation of services under a header.
    text.Trim(false);
    for (const auto& [category, list] : services) {
        // Header items carry a category name; such a text yields the category's first service.
        // Categories are searched in map order, and the first hit returns.
        if (category == text)
            return list.empty() ? wxString() : list.front().service;
        for (const shippingservice& s : list)
            if (shipping_service_text(s) == text || s.description == text || s.service == text)
                return s.service;
    }
    return wxString();
}

wxString find_shipping_service(wxString text)
{
    // Reads the cached details afresh on each call.
    return find_shipping_service(read_shipping_services(), std::move(text));
}
