/*
 * Builds the listing page's shipping rows from a part's stored blocks, applying the free-shipping
 * and no-international settings. It also gives the rows' service choices, layout positions and
 * ship-to labels.
 */
#include "listing/shippingrowmodel.h"

#include "core/moneytext.h"
#include "core/settings.h"
#include "core/textutil.h"

namespace {

shipping_row row_of(const shippingoption& o, bool free_rate)
{
    shipping_row row;
    row.service = o.service;
    // With free shipping the rate box shows zero money instead of the stored rate.
    row.rate = wxString::FromUTF8(money_shown(free_rate ? money() : o.rate));
    row.locations = o.locations;
    return row;
}

}

shipping_rows shipping_rows_for_part(const part& p, bool free_shipping, bool no_international)
{
    shipping_rows rows;
    // Free shipping also forces the domestic block to flat.
    rows.domestic_flat = p.domestic.flat || free_shipping;
    for (const shippingoption& o : p.domestic.options)
        rows.domestic.push_back(row_of(o, free_shipping));
    // A part without domestic options still gets one empty domestic row to fill.
    if (rows.domestic.empty())
        rows.domestic.push_back(row_of(shippingoption{}, free_shipping));
    if (!no_international) {
        // With no international shipping, the international rows stay empty and not flat.
        rows.international_flat = p.international.flat;
        for (const shippingoption& o : p.international.options)
            rows.international.push_back(row_of(o, false));
    }
    return rows;
}

shipping_rows shipping_rows_for_part(const part& p)
{
    return shipping_rows_for_part(p, setting::free_shipping.on(),
                                  setting::no_international_shipping.on());
}

shipping_choice shipping_row_choices(const shipping_services& services, const wxString& current, bool flat,
                                     bool international, size_t row_index)
{
    // Only the first domestic row is offered without the dash item.
    const bool dash = international || row_index > 0;
    return shipping_choice_items(services, current, flat, international, dash, false);
}

int domestic_row_position(size_t domestic_rows)
{
    // Example: 2 domestic rows give 3.
    return static_cast<int>(domestic_rows) + 1;
}

int international_row_position(size_t domestic_rows, size_t international_rows)
{
    // Example: 2 domestic rows and 1 international row give 6.
    return static_cast<int>(domestic_rows + international_rows) + 3;
}

wxString location_label(const std::vector<wxString>& codes)
{
    // No codes means worldwide, as an empty locations set does in shipping_row.
    if (codes.empty())
        return "Worldwide";
    wxString label;
    for (const wxString& code : codes) {
        if (!label.empty())
            label += ", ";
        label += code;
    }
    return label;
}

wxString location_label(const std::set<wxString>& codes)
{
    // The set is sorted, so this label lists the codes in sorted order.
    return location_label(std::vector<wxString>(codes.begin(), codes.end()));
}

location_choice choose_locations(const std::map<wxString, wxString>& locations,
                                 const std::vector<wxString>& chosen)
{
    location_choice choice;
    std::vector<wxString> in_order;
    for (const wxString& description : chosen) {
        auto found = locations.find(description);
        if (found == locations.end())
            continue;
        // insert's flag skips a code already taken, so each code appears once and in the order
        // chosen. Descriptions missing from the map are skipped.
        if (choice.codes.insert(found->second).second)
            in_order.push_back(found->second);
    }
    choice.label = location_label(in_order);
    return choice;
}
