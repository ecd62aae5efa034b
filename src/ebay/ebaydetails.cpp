/*
 * Reads the shipping lists and the product identifier text from the stored GeteBayDetails reply.
 * Each reader comes in two forms: one takes a parsed document, and the other parses the stored
 * setting through stored_details and returns an empty result when nothing is stored. Each call of
 * the second form therefore parses the text again.
 */
#include "ebay/ebaydetails.h"

#include "core/settings.h"
#include "ebay/xml.h"

#include <cstdlib>
#include <optional>

namespace {

// The stored reply parsed; nothing when none is stored.
std::optional<pugi::xml_document> stored_details()
{
    const std::string text = setting::ebay_details.get().utf8_string();
    // An empty setting gives nothing instead of parsing empty text.
    if (text.empty())
        return std::nullopt;
    return ebay::load_xml(text);
}

wxString wx(const std::string& utf8)
{
    return wxString::FromUTF8(utf8);
}

}

std::map<wxString, wxString> read_shipping_locations(const pugi::xml_document& details)
{
    std::map<wxString, wxString> out;
    // Keyed by description, so a repeated description keeps the last location code.
    for (const pugi::xpath_node& n : details.select_nodes("GeteBayDetailsResponse/ShippingLocationDetails"))
        out[wx(ebay::required_text(n.node(), "Description"))] = wx(ebay::required_text(n.node(), "ShippingLocation"));
    return out;
}

std::map<wxString, wxString> read_shipping_locations()
{
    const std::optional<pugi::xml_document> doc = stored_details();
    return doc ? read_shipping_locations(*doc) : std::map<wxString, wxString>();
}

std::map<wxString, std::set<wxString>> read_excluded_shipping_locations(const pugi::xml_document& details)
{
    std::map<wxString, std::set<wxString>> out;
    for (const pugi::xpath_node& n : details.select_nodes("GeteBayDetailsResponse/ExcludeShippingLocationDetails")) {
        // Locations are grouped by region, and the set drops a location listed twice in the same
        // region.
        const wxString location = wx(ebay::required_text(n.node(), "Location"));
        out[wx(ebay::required_text(n.node(), "Region"))].insert(location);
    }
    return out;
}

std::map<wxString, std::set<wxString>> read_excluded_shipping_locations()
{
    const std::optional<pugi::xml_document> doc = stored_details();
    return doc ? read_excluded_shipping_locations(*doc) : std::map<wxString, std::set<wxString>>();
}

std::map<wxString, std::vector<shippingservice>> read_shipping_services(const pugi::xml_document& details)
{
    std::map<wxString, std::vector<shippingservice>> out;
    for (const pugi::xpath_node& n : details.select_nodes("GeteBayDetailsResponse/ShippingServiceDetails")) {
        const pugi::xml_node e = n.node();
        // Services not valid for the selling flow are skipped before any required text is read, so
        // their missing members never throw.
        if (!ebay::find(e, "ValidForSellingFlow[.='true']"))
            continue;
        shippingservice s;
        s.service = wx(ebay::required_text(e, "ShippingService"));
        s.description = wx(ebay::required_text(e, "Description"));
        const pugi::xpath_node category = ebay::find(e, "ShippingCategory");
        // ShippingService and Description are required before this check, so a service missing
        // them throws even when it has no category.
        if (!category)
            continue;
        // By its ServiceType elements a service can be flat, calculated, both or neither; the
        // trimmed text must match exactly.
        s.flat = bool(ebay::find(e, "ServiceType[normalize-space(.)='Flat']"));
        s.calculated = bool(ebay::find(e, "ServiceType[normalize-space(.)='Calculated']"));
        s.international = bool(ebay::find(e, "InternationalService"));
        // Only the text "true" sets the surcharge flag.
        s.surcharge = ebay::optional_text(e, "SurchargeApplicable") == "true";
        s.time_min = ebay::optional_number(e, "ShippingTimeMin");
        s.time_max = ebay::optional_number(e, "ShippingTimeMax");
        // Services are grouped under their category's text, in reply order.
        out[wx(ebay::text_of(category))].push_back(std::move(s));
    }
    return out;
}

std::map<wxString, std::vector<shippingservice>> read_shipping_services()
{
    const std::optional<pugi::xml_document> doc = stored_details();
    return doc ? read_shipping_services(*doc) : std::map<wxString, std::vector<shippingservice>>();
}

std::string get_product_identifier_unavailable_text(const pugi::xml_document& details)
{
    return ebay::optional_text(details, "GeteBayDetailsResponse/ProductDetails/ProductIdentifierUnavailableText");
}

std::string get_product_identifier_unavailable_text()
{
    const std::optional<pugi::xml_document> doc = stored_details();
    return doc ? get_product_identifier_unavailable_text(*doc) : std::string();
}
