#pragma once
// The seller's eBay store categories, from the stored GetStore reply.
#include <wx/string.h>

#include <map>
#include <string>

// The setting "Store" (the stored GetStore reply); empty when absent.
wxString get_store();

// A category's path of names (ancestors first, joined by " > ") to its id as
// text; empty when no store is stored.
std::map<wxString, std::string> load_store_categories();
