#include "ebay/ebaydetails.h"

#include "core/settings.h"
#include "ebay/xml.h"

#include <cstdlib>

namespace {

std::string stored_details()
{
    return setting::ebay_details.get().utf8_string();
}

wxString wx(const std::string& utf8)
{
    return wxString::FromUTF8(utf8);
}

}

std::map<wxString, wxString> read_shipping_locations()
{
    std::map<wxString, wxString> out;
    const std::string text = stored_details();
    if (text.empty())
        return out;
    const pugi::xml_document doc = ebay::load_xml(text);
    for (const pugi::xpath_node& n : doc.select_nodes("GeteBayDetailsResponse/ShippingLocationDetails"))
        out[wx(ebay::required_text(n.node(), "Description"))] = wx(ebay::required_text(n.node(), "ShippingLocation"));
    return out;
}

std::map<wxString, std::set<wxString>> read_excluded_shipping_locations()
{
    std::map<wxString, std::set<wxString>> out;
    const std::string text = stored_details();
    if (text.empty())
        return out;
    const pugi::xml_document doc = ebay::load_xml(text);
    for (const pugi::xpath_node& n : doc.select_nodes("GeteBayDetailsResponse/ExcludeShippingLocationDetails")) {
        const wxString location = wx(ebay::required_text(n.node(), "Location"));
        out[wx(ebay::required_text(n.node(), "Region"))].insert(location);
    }
    return out;
}

std::map<wxString, std::vector<shippingservice>> read_shipping_services()
{
    std::map<wxString, std::vector<shippingservice>> out;
    const std::string text = stored_details();
    if (text.empty())
        return out;
    const pugi::xml_document doc = ebay::load_xml(text);
    for (const pugi::xpath_node& n : doc.select_nodes("GeteBayDetailsResponse/ShippingServiceDetails")) {
        const pugi::xml_node e = n.node();
        if (!ebay::find(e, "ValidForSellingFlow[.='true']"))
            continue;
        shippingservice s;
        s.service = wx(ebay::required_text(e, "ShippingService"));
        s.description = wx(ebay::required_text(e, "Description"));
        const pugi::xpath_node category = ebay::find(e, "ShippingCategory");
        if (!category)
            continue;
        s.flat = bool(ebay::find(e, "ServiceType[normalize-space(.)='Flat']"));
        s.calculated = bool(ebay::find(e, "ServiceType[normalize-space(.)='Calculated']"));
        s.international = bool(ebay::find(e, "InternationalService"));
        s.surcharge = ebay::optional_text(e, "SurchargeApplicable") == "true";
        s.time_min = std::atoi(ebay::optional_text(e, "ShippingTimeMin").c_str());
        s.time_max = std::atoi(ebay::optional_text(e, "ShippingTimeMax").c_str());
        out[wx(ebay::text_of(category))].push_back(std::move(s));
    }
    return out;
}

std::string get_product_identifier_unavailable_text()
{
    const std::string text = stored_details();
    if (text.empty())
        return {};
    const pugi::xml_document doc = ebay::load_xml(text);
    return ebay::optional_text(doc, "GeteBayDetailsResponse/ProductDetails/ProductIdentifierUnavailableText");
}
