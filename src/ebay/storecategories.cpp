/*
 * Maps the seller's store categories to their ids from the stored GetStore reply.
 * load_store_categories reads the setting, parses it with ebay::load_xml and hands the document to
 * read_store_categories. That function starts at each CategoryID and climbs through the enclosing
 * elements that carry a Name, building the path outermost first.
 */
#include "ebay/storecategories.h"

#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/xml.h"

#include <stdexcept>

namespace {

// eBay's store categories nest three levels deep at most; a store nested far
// deeper is refused before its paths grow with the square of its depth.
constexpr int max_store_depth = 16;

}

wxString get_store()
{
    return setting::store.get();
}

std::map<wxString, std::string> load_store_categories()
{
    const wxString store = get_store();
    // No stored store gives an empty map without parsing anything.
    if (store.empty())
        return {};
    return read_store_categories(ebay::load_xml(to_utf8(store)));
}

std::map<wxString, std::string> read_store_categories(const pugi::xml_document& doc)
{
    std::map<wxString, std::string> out;
    // Each CategoryID anywhere in the reply; its parent element is the category it identifies.
    for (const pugi::xpath_node& n : doc.select_nodes("//CategoryID")) {
        pugi::xml_node e = n.node().parent();
        const pugi::xml_node name = e.child("Name");
        if (!e || !name)
            throw std::runtime_error("Store category " + ebay::text_of(n) + " has no name");
        std::string path = ebay::text_of(name);
        int depth = 1;
        // The climb stops at the first ancestor without a Name child. A category inside "A" inside
        // "B" gives "B > A > C" with depth 3.
        for (e = e.parent(); e; e = e.parent()) {
            const pugi::xml_node outer = e.child("Name");
            if (!outer)
                break;
            if (++depth > max_store_depth)
                throw std::runtime_error("Store category " + ebay::text_of(n) + " is nested more than " +
                                         std::to_string(max_store_depth) + " levels deep");
            path = ebay::text_of(outer) + " > " + path;
        }
        // A later category with the same path overwrites the earlier id.
        out[from_utf8(path)] = ebay::text_of(n);
    }
    return out;
}
