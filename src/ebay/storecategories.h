#pragma once
// The seller's eBay store categories, from the stored GetStore reply (the
// setting "Store"): a readable path of each category ("Brakes > Rotors >
// Front") to its id. Vehicle models and part templates keep the path the
// user picked; the listing and the catalogue writers look it up for the id.
#include <wx/string.h>

#include <pugixml.hpp>

#include <map>
#include <string>

// The setting "Store" (eBay's GetStore reply as XML text); empty when absent.
wxString get_store();

// Path to id: the "Name" texts of a category and its enclosing categories,
// outermost first, joined by " > ", to the text of its "CategoryID" (UTF-8).
// Two categories with the same path: the later one's id. Empty when no store
// is stored. Read afresh on every call. A reply that is not XML throws
// ebay::load_xml's error; a "CategoryID" outside a named category, or in a
// category nested more than 16 levels deep, throws std::runtime_error.
std::map<wxString, std::string> load_store_categories();

// The same paths from a GetStore reply already parsed (ebay::load_xml); a
// name apart from load_store_categories, which is handed on as a function.
std::map<wxString, std::string> read_store_categories(const pugi::xml_document& store);
