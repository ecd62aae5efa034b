// The stand-in's eBay for listing work: the Trading calls AddItem, ReviseItem
// and GetItem (through the Trading dispatch), the media service (pictures
// and video), Browse item search and the compatibility values of the demo
// vehicles (tools/standin/demo/ebay/compatibility.json), and the item pages
// ("/itm/<id>") a browser opens.
//
// Listed items live in the key-value store for the run: "ebay/item/<id>"
// holds the AddItem request, "ebay/item/<id>/sku" and ".../price" what
// ReviseItem changed. Besides the items listed in the run, GetItem knows the
// fixture's item 335207641982 (active) and 335207641975 (its listing ended).
// ReviseItem refuses a SKU longer than 50 characters with error 21671, as
// eBay does. Tests make AddItem fail with script("POST",
// "/ws/api.dll", ...) and times 1: the reply of the first Trading call, or
// put "ebay/refuse additem" = "87,21917122": the next AddItem is refused with
// those codes. "ebay/picture delay ms" delays every picture upload. As on
// eBay, an AddItem whose UUID an item listed in the run carried lists
// nothing and is answered with error 488, naming that item in its second
// parameter ("ebay/uuid/<UUID>" holds the item id).
#include "standin/ebay.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <chrono>
#include <mutex>
#include <thread>
#include <set>
#include <sstream>

namespace standin {

// Reads the counter and stores its next value under one lock, so two handler threads never get the
// same number. With no value kept under the key, `first` is returned and `first + 1` is stored.
// For example, the first AddItem gets 336500000001 and leaves 336500000002 for the next.
std::string next_number(server& s, const std::string& key, long long first)
{
    // One mutex for every key: the store's own get and put are separate calls, and without this
    // lock two threads could read the same value between them.
    static std::mutex m;
    std::lock_guard lock(m);
    long long n = first;
    if (auto v = s.get(key))
        n = std::stoll(*v);
    s.put(key, std::to_string(n + 1));
    return std::to_string(n);
}

namespace {

const char* const fixture_item_id = "335207641982";
const char* const ended_item_id = "335207641975";
const size_t longest_sku = 50;

// The requests carry eBay's default namespace, so pugixml's `child("AddItemRequest")` lookups by
// plain name would find nothing. Every occurrence is removed, with each search starting again from
// the front.
std::string remove_namespace(std::string xml)
{
    const std::string ns = " xmlns=\"urn:ebay:apis:eBLBaseComponents\"";
    for (auto at = xml.find(ns); at != std::string::npos; at = xml.find(ns))
        xml.erase(at, ns.size());
    return xml;
}

// Writes without indentation, so the reply keeps the fixture's text content byte for byte apart
// from the values that were set.
std::string to_text(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

// Changes nothing when the XPath selects no node, so a fixture lacking an element just keeps its
// shape.
void set_text(pugi::xml_node parent, const char* path, const std::string& value)
{
    if (pugi::xpath_node n = parent.select_node(path))
        n.node().text().set(value.c_str());
}

// An AddItem failure with one error per code of a comma list ("87,21917122").
std::string refusal_reply(const std::string& codes)
{
    std::string errors;
    size_t from = 0;
    // Uses `<=` so that the part after the last comma is read too. For "87,21917122" the first
    // pass takes "87" and moves `from` to 3; the second pass finds no comma, takes "21917122" and
    // stops. An empty part, as after a trailing comma, adds no error.
    while (from <= codes.size()) {
        size_t comma = codes.find(',', from);
        std::string code = codes.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!code.empty())
            errors += "<Errors><ShortMessage>Refused.</ShortMessage><LongMessage>Refused with code " + code +
                      ".</LongMessage><ErrorCode>" + code +
                      "</ErrorCode><SeverityCode>Error</SeverityCode></Errors>";
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    // The result has Ack Failure even when no code was read, in which case it holds no Errors
    // element.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AddItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\">"
           "<Ack>Failure</Ack>" + errors + "</AddItemResponse>";
}

// eBay's refusal of a UUID used before, naming the item listed with it.
std::string duplicate_uuid_reply(const std::string& uuid, const std::string& id)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AddItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\">"
           "<Ack>Failure</Ack><Errors><ShortMessage>Duplicate UUID used.</ShortMessage><LongMessage>Duplicate UUID "
           "used. The UUID has been used for item " + id + " already; use another UUID to list another item."
           "</LongMessage><ErrorCode>488</ErrorCode><SeverityCode>Error</SeverityCode>"
           "<ErrorParameters ParamID=\"0\"><Value>" + uuid + "</Value></ErrorParameters>"
           "<ErrorParameters ParamID=\"1\"><Value>" + id + "</Value></ErrorParameters>"
           "<ErrorClassification>RequestError</ErrorClassification></Errors></AddItemResponse>";
}

void add_item(server& s, const httplib::Request& req, httplib::Response& res)
{
    pugi::xml_document request;
    // Checked after the namespace is removed, so an Item in eBay's namespace is found.
    if (!request.load_string(remove_namespace(req.body).c_str()) || !request.child("AddItemRequest").child("Item")) {
        send_xml(res, trading_failure("AddItem", 5, "The XML request is not an AddItemRequest with an Item."));
        return;
    }
    pugi::xml_node item = request.child("AddItemRequest").child("Item");
    // The refusal comes before any check of the item, so even a request with no title gets the
    // scripted codes. It is cleared before replying, so only one AddItem is refused.
    if (auto refusal = s.get("ebay/refuse additem"); refusal && !refusal->empty()) {
        s.put("ebay/refuse additem", "");
        send_xml(res, refusal_reply(*refusal));
        return;
    }
    if (std::string(item.child_value("Title")).empty()) {
        send_xml(res, trading_failure("AddItem", 37, "Input data for tag <Item.Title> is invalid or missing."));
        return;
    }
    if (std::string(item.child("PrimaryCategory").child_value("CategoryID")).empty()) {
        send_xml(res, trading_failure("AddItem", 87, "The category is missing. Choose a category and try again."));
        return;
    }
    const std::string uuid = item.child_value("UUID");
    // An empty UUID is never treated as used before, so items sent without one can be listed again
    // and again.
    if (auto before = s.get("ebay/uuid/" + uuid); !uuid.empty() && before) {
        send_xml(res, duplicate_uuid_reply(uuid, *before));
        return;
    }
    // An id is drawn only after every check has passed, so refused requests use up no numbers.
    std::string id = next_number(s, "ebay/next item id", 336500000001LL);
    // The raw body is stored with its namespace; `item_reply` removes it again when reading.
    s.put("ebay/item/" + id, req.body);
    // Only a non-empty UUID is recorded, matching the check above.
    if (!uuid.empty())
        s.put("ebay/uuid/" + uuid, id);

    pugi::xml_document reply;
    reply.load_string(s.read_fixture("ebay/trading/AddItem-success.xml").c_str());
    // `local-name()` matches ItemID under the root element whatever namespace the fixture uses.
    set_text(reply, "*/*[local-name()='ItemID']", id);
    send_xml(res, to_text(reply));
}

// The GetItem fixture made to describe the item listed with that id.
std::string item_reply(server& s, const std::string& id)
{
    // Callers check `known_item` first; with an id that is neither listed nor a fixture id, the
    // unchanged GetItem fixture would come back.
    auto listed = s.get("ebay/item/" + id);
    std::string fixture = s.read_fixture("ebay/trading/GetItem.xml");
    // Handled before the listed case: this id only borrows the fixture, with its status set to
    // Completed and its own address.
    if (id == ended_item_id) {
        pugi::xml_document reply;
        reply.load_string(fixture.c_str());
        pugi::xml_node item = reply.select_node("*/*[local-name()='Item']").node();
        set_text(item, "*[local-name()='ItemID']", id);
        set_text(item, "*[local-name()='SellingStatus']/*[local-name()='ListingStatus']", "Completed");
        set_text(item, "*[local-name()='ListingDetails']/*[local-name()='ViewItemURL']", "https://www.ebay.com/itm/" + id);
        return to_text(reply);
    }
    // Only a revised SKU is applied to the fixture's own item. A revised price is kept in the
    // store but not shown here.
    if (!listed) {
        // The fixture's own item, as ReviseItem left its SKU.
        auto revised = s.get("ebay/item/" + id + "/sku");
        // Nothing revised: the fixture text is returned as it is, without being parsed.
        if (!revised)
            return fixture;
        pugi::xml_document reply;
        reply.load_string(fixture.c_str());
        set_text(reply.select_node("*/*[local-name()='Item']").node(), "*[local-name()='SKU']", *revised);
        return to_text(reply);
    }
    pugi::xml_document request;
    request.load_string(remove_namespace(*listed).c_str());
    pugi::xml_node sent = request.child("AddItemRequest").child("Item");

    pugi::xml_document reply;
    reply.load_string(fixture.c_str());
    pugi::xml_node item = reply.select_node("*/*[local-name()='Item']").node();
    auto local = [](const char* name) { return std::string("*[local-name()='") + name + "']"; };
    set_text(item, local("ItemID").c_str(), id);
    set_text(item, (local("ListingDetails") + "/" + local("ViewItemURL")).c_str(), "https://www.ebay.com/itm/" + id);
    set_text(item, (local("ListingDetails") + "/" + local("ViewItemURLForNaturalSearch")).c_str(),
             "https://www.ebay.com/itm/" + id);
    set_text(item, local("Title").c_str(), sent.child_value("Title"));
    // A SKU or price set by ReviseItem takes precedence over the one sent with AddItem.
    std::string sku = s.get("ebay/item/" + id + "/sku").value_or(sent.child_value("SKU"));
    set_text(item, local("SKU").c_str(), sku);
    std::string price = s.get("ebay/item/" + id + "/price").value_or(sent.child_value("StartPrice"));
    set_text(item, local("StartPrice").c_str(), price);
    // The same price serves as both the start price and the current price.
    set_text(item, (local("SellingStatus") + "/" + local("CurrentPrice")).c_str(), price);
    set_text(item, (local("PrimaryCategory") + "/" + local("CategoryID")).c_str(),
             sent.child("PrimaryCategory").child_value("CategoryID"));
    // Every PictureURL of the fixture is removed first, so the reply lists only the pictures that
    // AddItem sent, in the order they were sent.
    pugi::xml_node pictures = item.select_node(local("PictureDetails").c_str()).node();
    while (pugi::xml_node old = pictures.select_node(local("PictureURL").c_str()).node())
        pictures.remove_child(old);
    for (pugi::xml_node url : sent.child("PictureDetails").children("PictureURL"))
        pictures.append_child("PictureURL").text().set(url.child_value());
    return to_text(reply);
}

bool known_item(server& s, const std::string& id)
{
    // An item is known if it is one of the two fixture ids or an item listed in this run.
    return id == fixture_item_id || id == ended_item_id || s.get("ebay/item/" + id).has_value();
}

std::string invalid_item(const std::string& call, const std::string& id)
{
    return trading_failure(call, 17, "Item \"" + id + "\" is invalid, not activated, or no longer in our database.");
}

void get_item(server& s, const httplib::Request& req, httplib::Response& res)
{
    // The id is taken from the raw body before the request is checked. The request type is
    // recognised only by finding the text "<GetItemRequest", not by parsing.
    std::string id = xml_element_text(req.body, "ItemID");
    if (req.body.find("<GetItemRequest") == std::string::npos || id.empty()) {
        send_xml(res, trading_failure("GetItem", 5, "The XML request is not a GetItemRequest with an ItemID."));
        return;
    }
    if (!known_item(s, id)) {
        send_xml(res, invalid_item("GetItem", id));
        return;
    }
    send_xml(res, item_reply(s, id));
}

void revise_item(server& s, const httplib::Request& req, httplib::Response& res)
{
    pugi::xml_document request;
    // The parse result is not checked. On a failed parse `item` is a null node, and the `!item`
    // test below answers with error 5.
    request.load_string(remove_namespace(req.body).c_str());
    pugi::xml_node item = request.child("ReviseItemRequest").child("Item");
    const std::string id = item.child_value("ItemID");
    if (!item || id.empty()) {
        send_xml(res, trading_failure("ReviseItem", 5, "The XML request is not a ReviseItemRequest with an ItemID."));
        return;
    }
    if (!known_item(s, id)) {
        send_xml(res, invalid_item("ReviseItem", id));
        return;
    }
    // A SKU that is too long is refused before the price is looked at, so neither change is
    // stored.
    if (pugi::xml_node sku = item.child("SKU")) {
        // eBay counts characters, not bytes.
        const std::string text = sku.child_value();
        size_t characters = 0;
        // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). For example, "é" is
        // C3 A9 and counts as one character, so 50 accented letters, 100 bytes, still pass.
        for (unsigned char c : text)
            characters += (c & 0xC0) != 0x80;
        if (characters > longest_sku) {
            send_xml(res, trading_failure("ReviseItem", 21671, "The SKU is too long. Enter a SKU of at most 50 characters."));
            return;
        }
        s.put("ebay/item/" + id + "/sku", text);
    }
    if (pugi::xml_node price = item.child("StartPrice"))
        s.put("ebay/item/" + id + "/price", price.child_value());
    pugi::xml_document reply;
    reply.load_string(s.read_fixture("ebay/trading/ReviseItem-success.xml").c_str());
    set_text(reply, "*/*[local-name()='ItemID']", id);
    send_xml(res, to_text(reply));
}

void send_json(httplib::Response& res, int status, const nlohmann::json& body)
{
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// Compatibility values of the demo vehicles: make -> model -> submodel
// ("" for none) -> years.
std::vector<std::string> compatibility_values(const nlohmann::json& table, const std::string& property,
                                              const std::map<std::string, std::string>& filters)
{
    std::set<std::string> names;
    std::set<int> years;
    // Points to the filter value, or null when no filter of that name was sent.
    auto filter = [&filters](const char* name) -> const std::string* {
        auto it = filters.find(name);
        return it == filters.end() ? nullptr : &it->second;
    };
    // Walks make, then model, then submodel. A filter at each level skips entries that do not
    // match. The requested property stops the descent at its own level, so a "Model" request never
    // reads submodels or years.
    for (const auto& [make, models] : table.items()) {
        if (const std::string* f = filter("Make"); f && *f != make)
            continue;
        if (property == "Make") {
            names.insert(make);
            continue;
        }
        for (const auto& [model, submodels] : models.items()) {
            if (const std::string* f = filter("Model"); f && *f != model)
                continue;
            if (property == "Model") {
                names.insert(model);
                continue;
            }
            for (const auto& [submodel, list] : submodels.items()) {
                if (const std::string* f = filter("Submodel"); f && *f != submodel)
                    continue;
                if (property == "Submodel") {
                    // The empty submodel is left out of the values offered, but its years still
                    // count when Year is asked for.
                    if (!submodel.empty())
                        names.insert(submodel);
                    continue;
                }
                // Years are gathered only when the property is Year. The set removes duplicates
                // across submodels and keeps them in numeric order.
                for (int year : list)
                    years.insert(year);
            }
        }
    }
    // Only one of the two sets is ever filled for a given property, so the result is either names
    // in string order or years in numeric order.
    std::vector<std::string> out(names.begin(), names.end());
    for (int year : years)
        out.push_back(std::to_string(year));
    return out;
}

}

}

STANDIN_MODULE(ebaylisting)
{
    using namespace standin;
    // Registering through the Trading dispatch means these handlers run only after its common
    // token check.
    add_trading_call("AddItem", add_item);
    add_trading_call("GetItem", get_item);
    add_trading_call("ReviseItem", revise_item);

    // The web page of an item, for the browser: its title and status.
    s.http().Get(R"(/itm/([0-9]+))", [&s](const httplib::Request& req, httplib::Response& res) {
        const std::string id = req.matches[1].str();
        if (!known_item(s, id)) {
            res.status = 404;
            res.set_content("<html><body><p>We looked everywhere. The item " + id + " was not found.</p></body></html>",
                            "text/html");
            return;
        }
        pugi::xml_document item;
        // The GetItem reply is rebuilt and parsed, so the page shows the same title, status and
        // SKU that GetItem would give.
        item.load_string(remove_namespace(item_reply(s, id)).c_str());
        pugi::xml_node node = item.child("GetItemResponse").child("Item");
        pugi::xml_document page;
        pugi::xml_node body = page.append_child("html").append_child("body");
        // pugixml escapes text as it saves, so a title containing `<` or `&` does not break the
        // page.
        body.append_child("h1").text().set(node.child_value("Title"));
        body.append_child("p").text().set(("Item " + id + ": " +
                                           std::string(node.child("SellingStatus").child_value("ListingStatus")) +
                                           ", SKU " + node.child_value("SKU")).c_str());
        std::ostringstream out;
        // `format_no_declaration` keeps an XML declaration out of the HTML page.
        page.save(out, "", pugi::format_raw | pugi::format_no_declaration);
        res.set_content(out.str(), "text/html");
    });

    const std::string media = "/commerce/media/v1_beta";

    // Pictures: kept for the run and served back at the address given.
    s.http().Post(media + "/image/create_image_from_file", [&s, media](const httplib::Request& req, httplib::Response& res) {
        if (!require_bearer(req, res))
            return;
        auto form = form_of(req);
        auto image = form.find("image");
        if (image == form.end() || image->second.content.empty()) {
            send_rest_error(res, 400, 190002, "The image file is missing. Send it as the multipart part 'image'.");
            return;
        }
        // The delay is read on every upload, so a test can set or change it while the run goes on.
        if (auto delay = s.get("ebay/picture delay ms"))
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoll(*delay)));
        // Images have their own counter starting at 1, so picture numbers are separate from item
        // ids.
        std::string n = next_number(s, "ebay/next image", 1);
        s.put("ebay/image/" + n, image->second.content);
        // In the Location header "%7C" is the percent-encoded "|"; the picture itself is fetched
        // through the `imageUrl` in the body, which the GET route below serves.
        res.set_header("Location", s.base_url() + media + "/image/v1%7C" + n + "%7C0");
        send_json(res, 201,
                  {{"imageUrl", s.base_url() + "/images/g/" + n + "/s-l1600.jpg"},
                   {"expirationDate", "2027-01-11T16:42:07.000Z"}});
    });
    // Only numbers that an upload created are found; any other number gets a 404 with no body.
    s.http().Get(R"(/images/g/(\d+)/s-l1600\.jpg)", [&s](const httplib::Request& req, httplib::Response& res) {
        auto bytes = s.get("ebay/image/" + req.matches[1].str());
        if (!bytes) {
            res.status = 404;
            return;
        }
        res.set_content(*bytes, "image/jpeg");
    });

    // Video: create announces the size, upload must deliver exactly that.
    s.http().Post(media + "/video", [&s, media](const httplib::Request& req, httplib::Response& res) {
        if (!require_bearer(req, res))
            return;
        nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
        // A negative or non-integer size is refused, so the size kept is always a non-negative
        // whole number.
        if (!body.is_object() || !body.contains("size") || !body["size"].is_number_integer() ||
            body["size"].get<long long>() < 0 || !body.contains("classification")) {
            send_rest_error(res, 400, 190200, "The request has no valid size or classification.");
            return;
        }
        std::string n = next_number(s, "ebay/next video", 1);
        // The counter is zero-padded to 20 digits after a fixed hex prefix, so every id has the
        // same length and only hex digits, which the upload route's `[0-9a-f]+` accepts. For
        // example, n = "7" gives the prefix, 19 zeros, then 7. `std::min` keeps the pad count from
        // going below zero for longer numbers.
        std::string id = "5e0c1d2b3a4f" + std::string(20 - std::min<size_t>(20, n.size()), '0') + n;
        // Kept as decimal text, so the upload check compares strings. A video created with size
        // 1048576 accepts only a body of exactly 1048576 bytes.
        s.put("ebay/video/" + id + "/size", std::to_string(body["size"].get<long long>()));
        res.status = 201;
        res.set_header("Location", s.base_url() + media + "/video/" + id);
    });
    s.http().Post(media + R"(/video/([0-9a-f]+)/upload)", [&s](const httplib::Request& req, httplib::Response& res) {
        if (!require_bearer(req, res))
            return;
        std::string id = req.matches[1].str();
        auto size = s.get("ebay/video/" + id + "/size");
        if (!size) {
            send_rest_error(res, 404, 190201, "The video ID was not found.");
            return;
        }
        if (std::to_string(req.body.size()) != *size) {
            send_rest_error(res, 400, 190202, "The uploaded size differs from the size given when the video was created.");
            return;
        }
        // The video is stored only after the size has matched; a failed upload can be retried
        // under the same id.
        s.put("ebay/video/" + id, req.body);
        res.status = 200;
    });

    // Browse search: the demo's current offers answer every query; their
    // pictures are the stand-in's own ("{standin}" stands for its address).
    s.http().Get("/buy/browse/v1/item_summary/search", [&s](const httplib::Request& req, httplib::Response& res) {
        if (!require_bearer(req, res))
            return;
        if (req.get_param_value("q").empty()) {
            send_rest_error(res, 400, 12001, "The 'q' parameter is missing.");
            return;
        }
        std::string reply = s.read_data("ebay/browse_search.json");
        const std::string mark = "{standin}", base = "http://" + req.get_header_value("Host");
        // Searching again from just past the inserted address means text that was already replaced
        // is never scanned a second time.
        for (size_t at = reply.find(mark); at != std::string::npos; at = reply.find(mark, at + base.size()))
            reply.replace(at, mark.size(), base);
        res.status = 200;
        res.set_content(reply, "application/json");
    });

    s.http().Post("/sell/metadata/v1/compatibilities/get_compatibility_property_values",
                  [&s](const httplib::Request& req, httplib::Response& res) {
                      if (!require_bearer(req, res))
                          return;
                      // Only the Motors US marketplace is answered; any other value, or none, gets
                      // error 35001.
                      if (req.get_header_value("X-EBAY-C-MARKETPLACE-ID") != "EBAY_MOTORS_US") {
                          send_rest_error(res, 400, 35001, "The marketplace ID is missing or not supported.");
                          return;
                      }
                      nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
                      static const std::set<std::string> properties = {"Make", "Model", "Submodel", "Year"};
                      if (!body.is_object() || !body.contains("categoryId") || !body["categoryId"].is_string() ||
                          !body.contains("propertyName") || !body["propertyName"].is_string() ||
                          !properties.count(body["propertyName"].get<std::string>())) {
                          send_rest_error(res, 400, 35002, "The categoryId or propertyName is missing or not valid.");
                          return;
                      }
                      std::map<std::string, std::string> filters;
                      if (body.contains("propertyFilters")) {
                          // Filters that are not objects holding a string name and a string value
                          // are skipped. When a name appears twice, the later value wins.
                          for (const auto& f : body["propertyFilters"])
                              if (f.is_object() && f.contains("propertyName") && f.contains("propertyValue") &&
                                  f["propertyName"].is_string() && f["propertyValue"].is_string())
                                  filters[f["propertyName"].get<std::string>()] = f["propertyValue"].get<std::string>();
                      }
                      nlohmann::json table = nlohmann::json::parse(s.read_data("ebay/compatibility.json"), nullptr, false);
                      // A missing or unreadable data file becomes an empty table, which gives an
                      // empty list of values rather than an error.
                      if (!table.is_object())
                          table = nlohmann::json::object();
                      std::string property = body["propertyName"].get<std::string>();
                      send_json(res, 200,
                                {{"metadataVersion", "186"},
                                 {"propertyName", property},
                                 {"propertyValues", compatibility_values(table, property, filters)}});
                  });
}
