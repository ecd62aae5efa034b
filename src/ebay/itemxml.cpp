// The Item element of an AddItem request. The element order, the conditions
// under which each element is written and the value formats are fixed: eBay
// and the companion service read them.
#include "ebay/item.h"
#include "ebay/money.h"
#include "ebay/xml.h"

#include <uuid/uuid.h>

#include <algorithm>
#include <ctime>
#include <string_view>

namespace ebay {

// Both shipping blocks start flat. A default item therefore writes ShippingType "Flat" and no
// CalculatedShippingRate until a caller makes either block calculated.
item::item()
{
    domestic.flat = true;
    international.flat = true;
}

namespace {

std::string utf8(const wxString& s)
{
    return s.utf8_string();
}

// Writes indented elements; every text value is escaped here.
class writer {
public:
    // Writes the start tag on its own line at the current indent, then adds one level for the
    // children. Every open needs a matching close: close only lowers the depth and writes whatever
    // name it is given.
    void open(const char* name)
    {
        indent();
        out_ += '<';
        out_ += name;
        out_ += ">\n";
        ++depth_;
    }
    void close(const char* name)
    {
        --depth_;
        indent();
        out_ += "</";
        out_ += name;
        out_ += ">\n";
    }
    // A leaf element on one line. The value goes through xml_escape here, so callers pass raw
    // text; e.g. at depth 1, "Title" is written as two spaces, <Title>, the escaped value and
    // </Title>.
    void text(const char* name, std::string_view value)
    {
        indent();
        out_ += '<';
        out_ += name;
        out_ += '>';
        out_ += xml_escape(std::string(value));
        out_ += "</";
        out_ += name;
        out_ += ">\n";
    }
    void number(const char* name, long long value) { text(name, std::to_string(value)); }
    // Overload resolution chooses by argument type: doubles such as it.price go through
    // format_money, and ::money values go through money_text.
    void money(const char* name, double value) { text(name, format_money(value)); }
    void money(const char* name, ::money value) { text(name, money_text(value)); }
    // Drops the last line feed so the text ends at the closing tag; add_item_request then adds its
    // own line feed before </AddItemRequest>.
    std::string take()
    {
        if (!out_.empty() && out_.back() == '\n')
            out_.pop_back();
        return std::move(out_);
    }

private:
    void indent() { out_.append(2 * depth_, ' '); }
    std::string out_;
    int depth_ = 0;
};

// gmtime_r gives UTC, so the Z suffix matches whatever the local zone is; e.g. t = 0 gives
// 1970-01-01T00:00:00Z.
std::string utc_time(std::time_t t)
{
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

const char* kind(const shippingdetails& block)
{
    return block.flat ? "Flat" : "Calculated";
}

// Domestic and international returns are decided separately by their day counts. A count of 0
// writes only ReturnsNotAccepted for that side; e.g. 30 days with the buyer paying writes Days_30
// and Buyer. Description and restocking fee are written in either case.
void return_policy(writer& w, const item& it)
{
    w.open("ReturnPolicy");
    if (it.returns_days != 0) {
        w.text("ReturnsAcceptedOption", "ReturnsAccepted");
        w.text("ReturnsWithinOption", "Days_" + std::to_string(it.returns_days));
        w.text("ShippingCostPaidByOption", it.returns_buyer_pays ? "Buyer" : "Seller");
        w.text("RefundOption", "MoneyBack");
    } else {
        w.text("ReturnsAcceptedOption", "ReturnsNotAccepted");
    }
    if (it.intl_returns_days != 0) {
        w.text("InternationalReturnsAcceptedOption", "ReturnsAccepted");
        w.text("InternationalReturnsWithinOption", "Days_" + std::to_string(it.intl_returns_days));
        w.text("InternationalShippingCostPaidByOption", it.intl_returns_buyer_pays ? "Buyer" : "Seller");
        w.text("InternationalRefundOption", "MoneyBack");
    } else {
        w.text("InternationalReturnsAcceptedOption", "ReturnsNotAccepted");
    }
    if (!it.return_description.empty())
        w.text("Description", it.return_description);
    if (it.restocking_fee != 0)
        w.text("RestockingFeeValueOption", "Percent_" + std::to_string(it.restocking_fee));
    w.close("ReturnPolicy");
}

void shipping(writer& w, const item& it)
{
    const shippingdetails& dom = it.domestic;
    const shippingdetails& intl = it.international;
    w.open("ShippingDetails");
    if (it.global_shipping)
        w.text("GlobalShipping", "true");
    // The same kind on both sides writes "Flat" or "Calculated". Mixed kinds join both, e.g. a
    // flat domestic and a calculated international block give
    // "FlatDomesticCalculatedInternational".
    if (dom.flat == intl.flat)
        w.text("ShippingType", kind(dom));
    else
        w.text("ShippingType", std::string(kind(dom)) + "Domestic" + kind(intl) + "International");
    if (!dom.discount_profile.empty())
        w.text("ShippingDiscountProfileID", dom.discount_profile);
    if (!intl.discount_profile.empty())
        w.text("InternationalShippingDiscountProfileID", intl.discount_profile);
    // Written when either side is calculated. Dimensions and weight are sent even when zero.
    // Handling is sent once for each calculated side, and only when it is nonzero.
    if (!dom.flat || !intl.flat) {
        w.open("CalculatedShippingRate");
        w.text("OriginatingPostalCode", it.postal_code);
        w.number("PackageDepth", it.depth);
        w.number("PackageLength", it.length);
        w.number("PackageWidth", it.width);
        w.number("WeightMajor", it.weight_major);
        w.number("WeightMinor", it.weight_minor);
        if (it.handling != 0) {
            if (!dom.flat)
                w.money("PackagingHandlingCosts", it.handling);
            if (!intl.flat)
                w.money("InternationalPackagingHandlingCosts", it.handling);
        }
        w.close("CalculatedShippingRate");
    }
    // Local pickup is offered only with flat domestic shipping. It goes before the numbered
    // options and carries no priority.
    if (it.local_pickup && dom.flat) {
        w.open("ShippingServiceOptions");
        w.text("ShippingService", "LocalDelivery");
        w.text("FreeShipping", "true");
        w.close("ShippingServiceOptions");
    }
    // Priority counts only the options written. An option with an empty service is skipped without
    // using a number, so services A, empty, B get priorities 1 and 2.
    unsigned priority = 1;
    for (const shippingoption& o : dom.options) {
        if (o.service.empty())
            continue;
        w.open("ShippingServiceOptions");
        w.number("ShippingServicePriority", priority);
        w.text("ShippingService", utf8(o.service));
        if (dom.flat) {
            w.money("ShippingServiceCost", o.rate);
            if (it.quantity > 1)
                w.text("ShippingServiceAdditionalCost", "0");
        } else if (o.rate.zero() && priority == 1) {
            w.text("FreeShipping", "true");
        }
        if (!o.surcharge.zero())
            w.money("ShippingSurcharge", o.surcharge);
        w.close("ShippingServiceOptions");
        ++priority;
    }
    priority = 1;
    for (const shippingoption& o : intl.options) {
        if (o.service.empty())
            continue;
        w.open("InternationalShippingServiceOption");
        w.number("ShippingServicePriority", priority);
        w.text("ShippingService", utf8(o.service));
        // An option with no locations ships worldwide; otherwise each location becomes its own
        // ShipToLocation. A cost is sent only for flat international shipping.
        if (o.locations.empty())
            w.text("ShipToLocation", "Worldwide");
        for (const wxString& location : o.locations)
            w.text("ShipToLocation", utf8(location));
        if (intl.flat)
            w.money("ShippingServiceCost", o.rate);
        w.close("InternationalShippingServiceOption");
        ++priority;
    }
    if (!it.payment_instructions.empty())
        w.text("PaymentInstructions", it.payment_instructions);
    w.close("ShippingDetails");
}

void compatibility(writer& w, const item& it)
{
    if (it.compatibility.empty())
        return;
    w.open("ItemCompatibilityList");
    // One Compatibility per year. Because the maps are ordered, entries come out sorted by make,
    // model, submodel and year. E.g. one make and model with submodels "" and "Z" and years {2001,
    // 2002} give four entries, and the two with an empty submodel have no Submodel pair.
    for (const auto& [make, models] : it.compatibility)
        for (const auto& [model, submodels] : models)
            for (const auto& [submodel, years] : submodels)
                for (unsigned year : years) {
                    w.open("Compatibility");
                    auto pair = [&w](const char* name, const std::string& value) {
                        w.open("NameValueList");
                        w.text("Name", name);
                        w.text("Value", value);
                        w.close("NameValueList");
                    };
                    pair("Year", std::to_string(year));
                    pair("Make", make);
                    pair("Model", model);
                    if (!submodel.empty())
                        pair("Submodel", submodel);
                    w.close("Compatibility");
                }
    w.close("ItemCompatibilityList");
}

void specifics(writer& w, const item& it)
{
    // A specific without a name is refused by eBay and never sent.
    if (std::none_of(it.specifics.begin(), it.specifics.end(), [](const auto& s) { return !s.first.empty(); }))
        return;
    w.open("ItemSpecifics");
    for (const auto& [name, values] : it.specifics) {
        if (name.empty())
            continue;
        w.open("NameValueList");
        w.text("Name", name);
        // Each value in the set becomes its own Value, in sorted order.
        for (const std::string& value : values)
            w.text("Value", value);
        w.close("NameValueList");
    }
    w.close("ItemSpecifics");
}

}

std::string new_uuid()
{
    uuid_t id;
    uuid_generate(id);
    char text[37];
    // The text form is 36 characters with four hyphens, plus the terminator that fills the 37-byte
    // buffer. Dropping the hyphens leaves 32 hex digits.
    uuid_unparse_lower(id, text);
    std::string out;
    for (const char* p = text; *p; ++p)
        if (*p != '-')
            out += *p;
    return out;
}

std::string item_xml(const item& it)
{
    writer w;
    w.open("Item");
    w.text("Title", it.title);
    w.text("Description", it.description);
    w.open("PrimaryCategory");
    w.text("CategoryID", it.category_id);
    w.close("PrimaryCategory");
    if (!it.subtitle.empty())
        w.text("SubTitle", it.subtitle);
    // A start price of 0 makes a fixed-price listing priced at it.price. Otherwise the listing is
    // an auction, with Buy It Now only when price is nonzero; e.g. start 10 and price 0 give
    // Chinese, StartPrice 10 and no BuyItNowPrice.
    if (it.start_price == 0) {
        w.text("ListingType", "FixedPriceItem");
        w.money("StartPrice", it.price);
    } else {
        w.text("ListingType", "Chinese");
        w.money("StartPrice", it.start_price);
        if (it.price != 0)
            w.money("BuyItNowPrice", it.price);
    }
    if (it.best_offer) {
        w.open("BestOfferDetails");
        w.text("BestOfferEnabled", "true");
        w.close("BestOfferDetails");
    }
    if (it.auto_pay)
        w.text("AutoPay", "true");
    if (it.schedule_time != 0)
        w.text("ScheduleTime", utc_time(it.schedule_time));
    if (!it.store_category_id.empty()) {
        w.open("Storefront");
        w.text("StoreCategoryID", it.store_category_id);
        if (!it.store_category2_id.empty())
            w.text("StoreCategory2ID", it.store_category2_id);
        w.close("Storefront");
    }
    // A condition id from 1000 to 1499 drops the description even when one is set; e.g. 1000 drops
    // it and 3000 keeps it.
    if (!it.condition_description.empty() && (it.condition_id < 1000 || it.condition_id > 1499))
        w.text("ConditionDescription", it.condition_description);
    w.number("ConditionID", it.condition_id);
    w.text("CategoryMappingAllowed", "true");
    w.text("Country", it.country);
    w.text("Currency", "USD");
    w.number("DispatchTimeMax", it.dispatch);
    // PayPal is always listed; credit cards add a second PaymentMethods element.
    w.text("PaymentMethods", "PayPal");
    if (it.credit_cards)
        w.text("PaymentMethods", "IntegratedMerchantCreditCard");
    w.text("PayPalEmailAddress", it.paypal_email);
    w.text("PostalCode", it.postal_code);
    if (!it.sku.empty())
        w.text("SKU", it.sku);
    w.number("Quantity", it.quantity);
    return_policy(w, it);
    // PictureDetails is written even when there are no pictures, and is then empty.
    w.open("PictureDetails");
    for (const std::string& url : it.pictures)
        w.text("PictureURL", url);
    w.close("PictureDetails");
    shipping(w, it);
    if (it.ship_worldwide)
        w.text("ShipToLocations", "Worldwide");
    // A duration of 0 gives GTC for a fixed-price listing and Days_7 for an auction.
    if (it.duration != 0)
        w.text("ListingDuration", "Days_" + std::to_string(it.duration));
    else
        w.text("ListingDuration", it.start_price == 0 ? "GTC" : "Days_7");
    compatibility(w, it);
    specifics(w, it);
    if (!it.upc.empty()) {
        w.open("ProductListingDetails");
        w.text("UPC", it.upc);
        w.close("ProductListingDetails");
    }
    if (!it.video_id.empty()) {
        w.open("VideoDetails");
        w.text("VideoID", it.video_id);
        w.close("VideoDetails");
    }
    w.text("Site", "US");
    // An item with an empty uuid gets a different UUID on every call. Only a UUID stored in the
    // item is sent again on a retry.
    w.text("UUID", it.uuid.empty() ? new_uuid() : it.uuid);
    w.close("Item");
    return w.take();
}

}
