#pragma once
// Fills an eBay item from a part template: what the template decides of a
// listing beyond its texts and prices.
#include "core/part.h"
#include "ebay/item.h"

// The item's category and store category (the id of the template's store
// category path among the store's categories, else the text itself), its
// domestic shipping block and package from the template; the international
// block too unless the setting "No International Shipping" is set, else the
// item keeps its own. Option services that are choice texts become service
// codes (find_shipping_service); a text that matches no service becomes
// empty. Throws what reading the stored store and eBay details throws.
void apply_part_template(const part& p, ebay::item& it);
