/*
 * Keeps one map for the whole program from a category's text to its aspects; storing an empty map
 * leaves aspects already kept, and lookups hand back a copy or an empty map.
 */
#include "listing/specificaspects.h"

#include "core/textutil.h"

#include <map>

namespace {

std::map<wxString, ebay::aspectmap>& cache()
{
    static auto* kept = new std::map<wxString, ebay::aspectmap>;
    return *kept;
}

}

void store_specific_aspects(const wxString& category, const ebay::aspectmap& aspects)
{
    // operator[] adds an empty entry for a new category, so an empty reply for it stores nothing
    // new.
    ebay::aspectmap& kept = cache()[category];
    if (aspects.empty() && !kept.empty())
        return;
    kept = aspects;
}

ebay::aspectmap specific_aspects(const wxString& category)
{
    auto it = cache().find(category);
    return it == cache().end() ? ebay::aspectmap() : it->second;
}

void forget_specific_aspects()
{
    cache().clear();
}
