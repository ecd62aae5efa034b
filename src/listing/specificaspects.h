#pragma once
// The item aspects behind the specifics rows of the conditions page: one
// cache for the program, from a part's category text to the category's
// aspects, read and written on the GUI thread. The name and value
// choices the rows offer from them are in ebay/aspectchoices.h.
#include "ebay/aspectchoices.h"
#include "ebay/aspects.h"

#include <wx/string.h>

// Stores the aspects of a category. An empty map never replaces aspects
// already kept (a reply still pending answers with an empty map).
void store_specific_aspects(const wxString& category, const ebay::aspectmap& aspects);
// The aspects kept for the category; empty when none.
ebay::aspectmap specific_aspects(const wxString& category);
// Empties the cache (tests).
void forget_specific_aspects();
