#pragma once
// Readers of the cached GeteBayDetails reply (the setting "eBay Details"):
// shipping locations, excluded shipping locations, shipping services and
// eBay's text for a product identifier that does not apply. Each reads the
// stored text anew, keeps nothing between calls and may run on any thread.
// A stored text that is not XML throws load_xml's error; a required element
// that is missing throws ebay::missing_element.
//
// Each reader also comes in a form taking the reply already parsed
// (ebay::load_xml), so that a caller reading several of them parses it once.
#include <wx/string.h>

#include <pugixml.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

// One shipping service offered by eBay.
struct shippingservice {
    wxString service;          // ShippingService, the service code
    wxString description;      // Description
    bool flat = false;         // a ServiceType "Flat"
    bool calculated = false;   // a ServiceType "Calculated"
    bool international = false;// an InternationalService element, whatever its text
    bool surcharge = false;    // SurchargeApplicable is exactly "true"
    int time_min = 0;          // ShippingTimeMin, 0 when absent
    int time_max = 0;          // ShippingTimeMax, 0 when absent
};

// Description to location code, from every ShippingLocationDetails (a
// repeated description keeps the later code). Empty when nothing is stored.
std::map<wxString, wxString> read_shipping_locations();
std::map<wxString, wxString> read_shipping_locations(const pugi::xml_document& details);

// Region to its locations, from every ExcludeShippingLocationDetails.
std::map<wxString, std::set<wxString>> read_excluded_shipping_locations();
std::map<wxString, std::set<wxString>> read_excluded_shipping_locations(const pugi::xml_document& details);

// Shipping category to its services in document order. Only services valid
// for the selling flow (ValidForSellingFlow exactly "true") that have a
// ShippingCategory are listed.
std::map<wxString, std::vector<shippingservice>> read_shipping_services();
std::map<wxString, std::vector<shippingservice>> read_shipping_services(const pugi::xml_document& details);

// ProductDetails/ProductIdentifierUnavailableText as UTF-8; empty when
// nothing is stored or the element is absent.
std::string get_product_identifier_unavailable_text();
std::string get_product_identifier_unavailable_text(const pugi::xml_document& details);
