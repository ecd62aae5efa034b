/*
 * Turns the listing page's shipping rows into the item's domestic and international blocks in two
 * stages. shipping_stage1 reads the rows through options_of and stops on a missing domestic
 * service, a refused rate or declined free international shipping. It then applies the discount
 * profiles (when the combined rules are on), the surcharge and the heavy-parcel change, in that
 * order. shipping_stage2 cleans both option lists afterwards. The surcharge helpers map pounds and
 * length plus girth to indexes 0 to 8 of nine-amount tables.
 */
#include "listing/shippingblocks.h"

#include "core/moneytext.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/xml.h"
#include "editors/partchecks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// The rows as options; a rate box is a money box of 0 or more (empty is 0):
// the first rate refused gives its message.
std::vector<shippingoption> options_of(const std::vector<shipping_row>& rows, const shipping_services& services,
                                       bool with_locations, std::string& refusal)
{
    std::vector<shippingoption> options;
    for (const shipping_row& row : rows) {
        shippingoption o;
        const money_box_reading rate = read_money_box(to_utf8(row.rate), "Shipping rate", money_range::zero_or_more);
        // Only the first refusal is kept, but every row is still read. A refused rate becomes
        // zero, so options keeps one entry per row.
        if (!rate.amount && refusal.empty())
            refusal = rate.refusal;
        o.rate = rate.amount.value_or(money());
        o.service = find_shipping_service(services, row.service);
        // Only international rows carry ship-to locations.
        if (with_locations)
            o.locations = row.locations;
        options.push_back(std::move(o));
    }
    return options;
}

// The id of the last node of the kind; none without such a node.
std::optional<std::string> last_profile_id(const pugi::xml_document& doc, const char* path)
{
    std::optional<std::string> id;
    // Each match overwrites id, so the last node's id is returned.
    for (const pugi::xpath_node& n : doc.select_nodes(path))
        id = ebay::required_text(n.node(), "DiscountProfile/DiscountProfileID");
    return id;
}

}

std::optional<int> weight_surcharge_index(int pounds)
{
    if (pounds < 1)
        return std::nullopt;
    if (pounds <= 4)
        return pounds - 1;
    if (pounds <= 10)
        return 4;
    // Examples: 25 pounds gives 5 + 14 / 10 = 6; 40 gives 5 + 29 / 10 = 7; 11 gives 5.
    if (pounds <= 40)
        return 5 + (pounds - 11) / 10;
    return 8;
}

int length_plus_girth(int length, int width, int depth)
{
    // Example: 10 x 6 x 4 gives 2 * 20 - 10 = 30, the length 10 plus the girth 2 * (6 + 4) = 20.
    return 2 * (length + width + depth) - std::max({length, width, depth});
}

std::optional<int> size_surcharge_index(int length_plus_girth)
{
    if (length_plus_girth < 1)
        return std::nullopt;
    // Examples: 30 gives 29 / 10 = 2; 85 gives 8; 200 gives 19, capped at 8.
    return std::min((length_plus_girth - 1) / 10, 8);
}

money surcharge_amount(const surcharge_table& by_weight, const surcharge_table& by_size, int pounds, int length,
                       int width, int depth)
{
    const std::optional<int> w = weight_surcharge_index(pounds);
    // A weight below 1 pound adds zero, so then only the size amount can count.
    const money weight_amount = w ? by_weight[*w] : money();
    const std::optional<int> s = size_surcharge_index(length_plus_girth(length, width, depth));
    if (!s)
        return weight_amount;
    return std::max(weight_amount, by_size[*s]);
}

shipping_settings read_shipping_settings()
{
    shipping_settings s;
    s.combined_rules = setting::combined_shipping.on();
    s.discount_profiles = to_utf8(setting::shipping_discount_profiles.get());
    s.by_weight = parse_surcharges(setting::weight_surcharge.get());
    s.by_size = parse_surcharges(setting::size_surcharge.get());
    return s;
}

void apply_discount_profiles(ebay::item& it, const std::string& reply)
{
    if (reply.empty())
        throw std::runtime_error("Shipping discount profiles are not loaded.");
    // The empty reply is refused first, so load_xml is never handed an empty document.
    const pugi::xml_document doc = ebay::load_xml(reply);
    const std::optional<std::string> flat = last_profile_id(doc, "//FlatShippingDiscount");
    const std::optional<std::string> calculated = last_profile_id(doc, "//CalculatedShippingDiscount");
    for (shippingdetails* block : {&it.domestic, &it.international}) {
        // Each block picks by its own flat flag, so a flat domestic block and a calculated
        // international block can get different ids.
        const std::optional<std::string>& id = block->flat ? flat : calculated;
        if (id)
            block->discount_profile = *id;
    }
}

void apply_surcharges(ebay::item& it, const shipping_services& services, money amount)
{
    for (shippingoption& o : it.domestic.options) {
        // Every category's list is searched; an option whose service is marked in any of them gets
        // the amount.
        for (const auto& [category, list] : services) {
            auto found = std::find_if(list.begin(), list.end(), [&](const shippingservice& s) {
                return s.service == o.service && s.surcharge;
            });
            if (found != list.end())
                o.surcharge = amount;
        }
    }
}

void change_heavy_international_service(ebay::item& it)
{
    // Exactly 4 pounds keeps the first-class service.
    if (it.weight_major <= 4)
        return;
    for (shippingoption& o : it.international.options)
        if (o.service == "USPSFirstClassMailInternational")
            o.service = "USPSPriorityMailInternational";
}

std::optional<shipping_stop> shipping_stage1(ebay::item& it, const shipping_rows& rows,
                                             const shipping_services& services, const shipping_settings& settings,
                                             const std::function<bool()>& confirm_free_international)
{
    std::string refusal;
    it.domestic.flat = rows.domestic_flat;
    it.domestic.options = options_of(rows.domestic, services, false, refusal);
    // Only the first domestic option is checked. This check comes before the international rows
    // are read, so it wins over any rate refusal.
    if (it.domestic.options.empty() || it.domestic.options.front().service.empty())
        return shipping_stop{"Domestic shipping service not selected."};

    it.international.flat = rows.international_flat;
    it.international.options = options_of(rows.international, services, true, refusal);
    // The refusal is checked after both blocks are read, so a bad domestic rate is reported only
    // once the domestic service passed.
    if (!refusal.empty())
        return shipping_stop{refusal};
    const std::vector<shippingoption>& intl = it.international.options;
    // The question is asked only for a flat international block whose first row names a service at
    // zero rate. A no gives an empty stop message.
    if (it.international.flat && !intl.empty() && intl.front().rate.zero() && !intl.front().service.empty()
        && !confirm_free_international())
        return shipping_stop{};

    // Errors thrown here leave the item with both blocks already filled from the rows.
    if (settings.combined_rules)
        apply_discount_profiles(it, settings.discount_profiles);
    apply_surcharges(it, services,
                     surcharge_amount(settings.by_weight, settings.by_size, it.weight_major, it.length, it.width,
                                      it.depth));
    change_heavy_international_service(it);
    return std::nullopt;
}

void shipping_stage2(ebay::item& it)
{
    clean_shipping_options(it.domestic.options);
    clean_shipping_options(it.international.options);
}
