/*
 * Fetches eBay's details and category mappings again only when the stored copies cannot be used.
 * Each check treats any exception as unusable, so a stored value that cannot be read leads to a
 * new request rather than an error. The requests themselves may throw, and a failed details fetch
 * leaves the mappings unchecked.
 */
#include "ebay/referencerefresh.h"

#include "core/settings.h"
#include "ebay/accesstoken.h"
#include "ebay/categories.h"
#include "ebay/ebaydetails.h"
#include "ebay/referencedata.h"
#include "ebay/xml.h"

namespace ebay {

namespace {

// The stored details, parsed once for the three readers.
bool details_usable()
{
    try {
        const std::string stored = setting::ebay_details.get().utf8_string();
        if (stored.empty())
            return false;
        const pugi::xml_document details = load_xml(stored);
        // All three lists must be non-empty; a single empty one fetches all details again.
        return !read_shipping_locations(details).empty() && !read_excluded_shipping_locations(details).empty() &&
               !read_shipping_services(details).empty();
    } catch (const std::exception&) {
        return false;
    }
}

bool mappings_usable()
{
    try {
        return !read_category_mappings().empty();
    } catch (const std::exception&) {
        return false;
    }
}

}

void refresh_reference_data()
{
    if (!details_usable())
        set_ebay_details(get_details(ebay::access_token().utf8_string()));
    if (!mappings_usable())
        setting::category_mappings.set(wxString::FromUTF8(get_category_mappings(ebay::access_token().utf8_string())));
}

}
