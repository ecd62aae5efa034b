#include "ebay/listingcalls.h"

#include "core/moneytext.h"
#include "ebay/error.h"
#include "ebay/notify.h"
#include "ebay/request.h"
#include "ebay/xml.h"
#include "platform/failurefiles.h"
#include "platform/notices.h"
#include "platform/outages.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace ebay {

namespace {

const char* const xml_declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
const char* const trading_namespace = "urn:ebay:apis:eBLBaseComponents";
// What the seller reads when eBay's answer to AddItem names no item and no error.
const char* const add_item_unread_text =
    "eBay's answer to the listing could not be read, so it is not known whether the item was listed: "
    "\"Try again\" in History will not list it twice.";

// Reads the fees of an AddItem reply that holds an item id. The item is
// listed by then, so a fee entry without its name or amount is passed over
// rather than made into a failure.
std::map<std::string, money> read_fees(const pugi::xml_document& doc)
{
    std::map<std::string, money> fees;
    for (const pugi::xpath_node& fee : doc.select_nodes("//Fees/Fee")) {
        pugi::xpath_node amount = find(fee.node(), "Fee");
        pugi::xpath_node name = find(fee.node(), "Name");
        if (!amount || !name)
            continue;
        const std::optional<money> value = money_value(text_of(amount));
        if (value && !value->zero())
            fees[text_of(name)] = *value;
    }
    return fees;
}

// eBay's answer to an AddItem whose UUID an earlier AddItem carried: error
// 488 ("Duplicate UUID used."), which names the item listed then in its
// second parameter (ParamID 1). Nothing: no such error; an empty text: the
// error names no item that can be read.
std::optional<std::string> duplicate_uuid_item(const pugi::xml_document& doc)
{
    for (const pugi::xpath_node& e : doc.select_nodes("//Errors")) {
        if (read_whole_number(optional_text(e.node(), "ErrorCode")) != 488 ||
            optional_text(e.node(), "SeverityCode") != "Error")
            continue;
        std::string id = optional_text(e.node(), "ErrorParameters[@ParamID='1']/Value");
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        if (id.empty() || id.size() > 19 || !std::all_of(id.begin(), id.end(), digit))
            return std::string();
        return id;
    }
    return std::nullopt;
}

// An amount of a GetItem reply; nothing when absent or unreadable.
std::optional<money> reply_amount(pugi::xml_node item, const char* name)
{
    const pugi::xml_node node = item.child(name);
    if (!node)
        return std::nullopt;
    return money_value(node.text().get());
}

// The values of a GetItem reply that an item listed by an earlier try keeps
// on eBay, whatever this try sent: its title, prices, condition and SKU.
// A value the reply does not hold readably stays as the item has it.
void take_listed_values(const std::string& reply, item& it)
{
    pugi::xml_document doc = load_xml(reply);
    const pugi::xml_node listed = doc.document_element().child("Item");
    if (!listed)
        return;
    if (const std::string title = listed.child_value("Title"); !title.empty())
        it.title = title;
    const std::optional<money> start = reply_amount(listed, "StartPrice");
    const std::optional<money> buy_now = reply_amount(listed, "BuyItNowPrice");
    if (std::string_view(listed.child_value("ListingType")) == "Chinese") {
        if (start && buy_now) {
            it.start_price = *start;
            it.price = *buy_now;
        }
    } else if (start) {
        it.start_price = money();
        it.price = *start;
    }
    if (const std::optional<int> condition = read_count(listed.child_value("ConditionID")))
        it.condition_id = static_cast<unsigned>(*condition);
    it.sku = listed.child_value("SKU");
}

[[noreturn]] void refused(const item& it, const pugi::xml_document& doc, const std::string& request,
                          const std::string& reply)
{
    platform::write_failure_files(request, reply);
    std::map<int, std::string> errors;
    for (const error_entry& e : read_error_entries(doc)) {
        if (e.severity == "Error") {
            notify(it.title, e.message);
            errors[e.code] = e.message;
        } else if (e.severity == "Warning") {
            notify(it.title, e.message);
        }
    }
    if (!errors.empty())
        throw error(errors, request, reply);
    // eBay's answer itself is in the failure files, not in the seller's message.
    throw std::runtime_error(std::string("ItemId element not found: ") + add_item_unread_text);
}

}

std::string add_item_request(const item& it)
{
    return std::string(xml_declaration) + "<AddItemRequest xmlns=\"" + trading_namespace +
           "\">\n<ErrorLanguage>en_US</ErrorLanguage>\n<WarningLevel>High</WarningLevel>\n" + item_xml(it) +
           "\n</AddItemRequest>";
}

std::string revise_item_request(const std::string& item_id, money start_price, const char* sku)
{
    std::string body = std::string(xml_declaration) + "<ReviseItemRequest xmlns=\"" + trading_namespace +
                       "\"><Item><ItemID>" + xml_escape(item_id) + "</ItemID>";
    if (!start_price.zero())
        body += "<StartPrice>" + money_text(start_price) + "</StartPrice>";
    if (sku)
        body += "<SKU>" + xml_escape(sku) + "</SKU>";
    body += "</Item><VerifyOnly>false</VerifyOnly></ReviseItemRequest>";
    return body;
}

std::string get_item_request(const std::string& item_id)
{
    return std::string(xml_declaration) + "<GetItemRequest xmlns=\"" + trading_namespace +
           "\"><WarningLevel>High</WarningLevel><ItemID>" + xml_escape(item_id) + "</ItemID></GetItemRequest>";
}

add_result add_item(const std::string& token, item& it, int site_id)
{
    std::string request = add_item_request(it);
    std::string reply = call(token, "AddItem", request, site_id);
    pugi::xml_document doc = load_xml(reply);
    pugi::xpath_node id = find(doc, "AddItemResponse/ItemID");
    std::string item_id = id ? text_of(id) : std::string();
    add_result result = add_result::listed;
    if (item_id.empty()) {
        // An earlier AddItem of this listing was taken (its answer was lost):
        // the listing is made, as that item.
        const std::optional<std::string> before = duplicate_uuid_item(doc);
        if (!before)
            refused(it, doc, request, reply);
        if (before->empty()) {
            platform::write_failure_files(request, reply);
            throw std::runtime_error("eBay answers that this listing was sent before (error 488, \"Duplicate UUID "
                                     "used.\"), but names no item: look for the part among your eBay listings "
                                     "before you list it again.");
        }
        item_id = *before;
        result = add_result::listed_before;
    }
    it.item_id = item_id;
    it.fees = result == add_result::listed ? read_fees(doc) : std::map<std::string, money>{};

    // The item is listed now. Whatever happens while reading it back must not
    // look like a failed listing: that would invite listing it twice.
    it.view_url.clear();
    it.listing_status.clear();
    // An outage met here is told as the listing's one word: that the item
    // was listed, and what is not known of it.
    platform::press_scope read_back_press;
    try {
        item read_back = it;
        const std::string reply =
            call(token, "GetItem", get_item_request(item_id), 100,
                 "the item was listed on eBay as " + item_id + ", but its page address was not read from eBay");
        parse_item(reply, read_back);
        if (result == add_result::listed_before)
            take_listed_values(reply, read_back);
        it = std::move(read_back);
    } catch (const platform::unreachable_error& e) {
        platform::tell_outage_failure(e);
    } catch (const std::exception& e) {
        platform::notice n;
        n.text = "The item was listed on eBay as " + item_id +
                 ", but reading it back from eBay failed, so its page address is not known:\n" + e.what();
        platform::show_notice(std::move(n));
    }
    return result;
}

void revise_item(const char* token, const std::string& item_id, money start_price, const char* sku)
{
    std::string request = revise_item_request(item_id, start_price, sku);
    std::string reply = call(token ? token : "", "ReviseItem", request, 100);
    pugi::xml_document doc = load_xml(reply);
    if (doc.select_node("//SeverityCode[text()='Error']/../LongMessage")) {
        platform::write_failure_files(request, reply);
        throw error(read_errors(doc), request, reply);
    }
    // Only eBay's word that it took the change means the item changed.
    const std::string ack = doc.document_element().child_value("Ack");
    if (ack != "Success" && ack != "Warning") {
        // The Ack and eBay's words stay in the failure files.
        platform::write_failure_files(request, reply);
        throw std::runtime_error("ReviseItem failed: eBay did not confirm the change, so it is not known whether the "
                                 "item was changed on eBay.");
    }
}

void get_item(const std::string& token, item& it)
{
    parse_item(call(token, "GetItem", get_item_request(it.item_id), 100), it);
}

void parse_item(const std::string& reply, item& it)
{
    pugi::xml_document doc = load_xml(reply);
    pugi::xpath_node view = find(doc, "GetItemResponse/Item/ListingDetails/ViewItemURL");
    if (!view) {
        if (it.item_id.empty())
            return;
        // eBay's refusal is reported in its own words.
        if (std::map<int, std::string> errors = read_errors(doc); !errors.empty())
            throw error(errors, get_item_request(it.item_id), reply);
        platform::write_failure_files(get_item_request(it.item_id), reply);
        throw std::runtime_error("ViewItemURL element not found: eBay's answer about item " + it.item_id +
                                 " could not be read, so its page address is not known.");
    }
    item out = it;
    out.view_url = text_of(view);
    if (out.title.empty())
        out.title = required_text(doc, "//Item/Title");
    if (out.item_id.empty())
        out.item_id = required_text(doc, "//Item/ItemID");
    out.listing_status = required_text(doc, "//Item/SellingStatus/ListingStatus");
    if (out.sku.empty())
        if (pugi::xpath_node sku = find(doc, "//Item/SKU"))
            out.sku = text_of(sku);
    if (out.pictures.empty())
        if (pugi::xpath_node picture = find(doc, "//PictureURL"))
            out.pictures.push_back(text_of(picture));
    it = std::move(out);
}

}
