/*
 * Copies a part template's category, store category, shipping blocks and package onto an eBay
 * item, turning the shipping options' service texts into codes.
 */
#include "listing/applyparttemplate.h"

#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/shippingchoice.h"
#include "ebay/storecategories.h"

namespace {

void to_codes(const shipping_services& services, std::vector<shippingoption>& options)
{
    for (shippingoption& o : options)
        o.service = find_shipping_service(services, o.service);
}

}

void apply_part_template(const part& p, ebay::item& it)
{
    it.category_id = to_utf8(p.category);
    const std::map<wxString, std::string> store_categories = load_store_categories();
    auto found = store_categories.find(p.store_category);
    // A template value that is not a known path is kept as it is, treated as an id already.
    it.store_category_id = found != store_categories.end() ? found->second : to_utf8(p.store_category);
    const shipping_services services = read_shipping_services();
    it.domestic = p.domestic;
    it.weight_major = p.weight_major;
    it.weight_minor = p.weight_minor;
    it.width = p.width;
    it.length = p.length;
    it.depth = p.depth;
    // Converted after the block is copied, because the copy replaces the options with the
    // template's texts.
    to_codes(services, it.domestic.options);
    if (!setting::no_international_shipping.on()) {
        it.international = p.international;
        to_codes(services, it.international.options);
    }
}
