/*
 * Tests how requests to eBay are framed and how replies and errors are read. raw_capture records
 * the exact bytes that ebay::call and RestRequest send, so header order, the token's one place and
 * the body can be checked. aim and address turn the "eBay URL" setting into host, port, scheme and
 * path. load_xml, the text readers, xml_escape, the error readers, format_error and notify are
 * checked on set inputs. Tests that touch settings make a temp_home, and use_ebay_at then points
 * requests at the local server and stores the credentials the header checks compare against.
 */
#include "ebay/error.h"
#include "ebay/notify.h"
#include "ebay/request.h"
#include "ebay/xml.h"
#include "ebaytest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ebaytest;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// The tests check that this value appears, unchanged, only in its own header.
const char* const token = "v^1.1#i^1#p^3#r^0#t^H4sI+secret/token==";

}

TEST(EbayFrame, TradingHeaderLinesInOrderAndTokenOnlyInItsHeader)
{
    testing_support::temp_home home;
    raw_capture srv("<GetUserResponse/>");
    use_ebay_at(srv.base_url());
    const std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><GetUserRequest/>";
    // call returns the reply body unchanged.
    EXPECT_EQ(ebay::call(token, "GetUser", body, 100), "<GetUserResponse/>");

    const std::string raw = srv.request();
    EXPECT_THAT(raw, StartsWith("POST /ws/api.dll HTTP/1.1\r\n"));
    std::vector<std::string> ebay_lines;
    for (const std::string& line : header_lines(raw))
        if (line.rfind("X-EBAY-", 0) == 0)
            ebay_lines.push_back(line);
    // The exact bytes are pinned: SITEID and CALL-NAME have no space after the colon, while the
    // others do.
    EXPECT_THAT(ebay_lines, ElementsAre("X-EBAY-API-SITEID:100", "X-EBAY-API-COMPATIBILITY-LEVEL: 887",
                                        "X-EBAY-API-CALL-NAME:GetUser", std::string("X-EBAY-API-IAF-TOKEN: ") + token,
                                        std::string("X-EBAY-API-DEV-NAME: ") + dev_id,
                                        std::string("X-EBAY-API-APP-NAME: ") + app_id,
                                        std::string("X-EBAY-API-CERT-NAME: ") + cert_id));
    EXPECT_EQ(body_of(raw), body);
    // 22 is the length of "X-EBAY-API-IAF-TOKEN: ", so the token's first occurrence starts right
    // after its header name.
    EXPECT_EQ(raw.find(token), raw.find("X-EBAY-API-IAF-TOKEN: ") + 22);
    // No second occurrence anywhere, body included.
    EXPECT_EQ(raw.find(token, raw.find(token) + 1), std::string::npos);
}

TEST(EbayFrame, RestAndSoaHeaderLines)
{
    testing_support::temp_home home;
    raw_capture srv("{}");
    use_ebay_at(srv.base_url());
    ebay::RestRequest r(ebay::service::api, "/commerce/taxonomy/v1/category_tree/100/get_expired_categories", token);
    // The SOA lines are appended to the REST request's own headers and sent after Authorization,
    // in this order.
    r.headers += ebay::soa_header_lines("getCompatibilitySearchValues");
    r.send();
    const std::string raw = srv.request();
    std::vector<std::string> ours;
    for (const std::string& line : header_lines(raw))
        if (line.rfind("Authorization", 0) == 0 || line.rfind("X-EBAY-SOA", 0) == 0)
            ours.push_back(line);
    EXPECT_THAT(ours, ElementsAre(std::string("Authorization: Bearer ") + token,
                                  "X-EBAY-SOA-OPERATION-NAME: getCompatibilitySearchValues",
                                  "X-EBAY-SOA-SERVICE-VERSION:1.11.0", "X-EBAY-SOA-GLOBAL-ID:EBAY-MOTOR",
                                  "X-EBAY-SOA-REQUEST-DATA-FORMAT:XML",
                                  std::string("X-EBAY-SOA-SECURITY-APPNAME: ") + app_id));
    // gzip is asked for by the HTTP client in a line of its own.
    EXPECT_NE(raw.find("\r\nAccept-Encoding: gzip\r\n"), std::string::npos);
}

TEST(EbayFrame, AValueCannotAddAHeaderLine)
{
    testing_support::temp_home home;
    use_ebay_at("http://127.0.0.1:1");
    ebay::TradingRequest r("abc\r\nX-Injected: 1", "GetUser", 100);
    // CR and LF are dropped from the value, so "abc\r\nX-Injected: 1" stays on the token's line
    // instead of starting a new header.
    EXPECT_THAT(r.headers, HasSubstr("X-EBAY-API-IAF-TOKEN: abcX-Injected: 1\r\n"));
    EXPECT_EQ(r.headers.find("\r\nX-Injected"), std::string::npos);
}

TEST(EbayFrame, EbayUrlDecidesWhereRequestsGo)
{
    testing_support::temp_home home;
    struct row {
        std::string setting;
        ebay::service service;
        std::string host;
        int port;
        bool secure;
        std::string path;
        std::string address;
    };
    // An empty setting sends each service to its own default host over HTTPS on 443. A set URL
    // sends every service to the same place, keeping its scheme, port and path prefix ("/base/"
    // plus "/ws/api.dll" gives "/base/ws/api.dll"). The scheme may be in any case. An IPv6 host
    // keeps its brackets in the address but not in host.
    const row rows[] = {
        {"", ebay::service::api, "api.ebay.com", 443, true, "/ws/api.dll", "https://api.ebay.com/ws/api.dll"},
        {"", ebay::service::identity, "apiz.ebay.com", 443, true, "/ws/api.dll", "https://apiz.ebay.com/ws/api.dll"},
        {"", ebay::service::media, "apim.ebay.com", 443, true, "/ws/api.dll", "https://apim.ebay.com/ws/api.dll"},
        {"", ebay::service::auth, "auth.ebay.com", 443, true, "/ws/api.dll", "https://auth.ebay.com/ws/api.dll"},
        {"http://127.0.0.1:8765", ebay::service::identity, "127.0.0.1", 8765, false, "/ws/api.dll",
         "http://127.0.0.1:8765/ws/api.dll"},
        {"https://ebay.test/base/", ebay::service::api, "ebay.test", 443, true, "/base/ws/api.dll",
         "https://ebay.test/base/ws/api.dll"},
        {"HTTP://[::1]:9000", ebay::service::web, "::1", 9000, false, "/ws/api.dll", "http://[::1]:9000/ws/api.dll"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.setting);
        write_registry_string(r.setting, "eBay URL");
        HttpRequest q("", "", true);
        ebay::aim(q, r.service, "/ws/api.dll");
        EXPECT_EQ(q.host, r.host);
        EXPECT_EQ(q.port, r.port);
        EXPECT_EQ(q.secure, r.secure);
        EXPECT_EQ(q.path, r.path);
        EXPECT_EQ(ebay::address(r.service, "/ws/api.dll"), r.address);
    }
    // These are an unsupported scheme, no scheme, no host, and a port above 65535; each throws
    // instead of falling back to a default.
    for (const char* bad : {"ftp://ebay.test", "127.0.0.1:8765", "http://", "http://host:99999"}) {
        SCOPED_TRACE(bad);
        write_registry_string(bad, "eBay URL");
        HttpRequest q("", "", true);
        EXPECT_THROW(ebay::aim(q, ebay::service::api, "/"), std::runtime_error);
    }
}

TEST(EbayFrame, CallThroughStandIn)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    use_ebay_at(standin.base_url());
    // The fixture server answers GetUser with the stored reply file, byte for byte.
    const std::string reply = ebay::call(token, "GetUser", "<GetUserRequest/>", 100);
    EXPECT_EQ(reply, fixture("trading/GetUser.xml"));
    const auto got = standin.server().received("/ws/api.dll");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header("X-EBAY-API-IAF-TOKEN"), token);
    EXPECT_EQ(got[0].header("X-EBAY-API-CALL-NAME"), "GetUser");

    // Without a token the stand-in answers as eBay does.
    const pugi::xml_document doc = ebay::load_xml(ebay::call("", "GetUser", "<GetUserRequest/>", 100));
    // A call made without a token still returns the reply; the error is in the document for
    // read_errors to find.
    EXPECT_EQ(ebay::read_errors(doc).count(21916984), 1u);
}

TEST(EbayXml, DefaultNamespaceIsRemoved)
{
    testing_support::temp_home home;
    // Paths need no namespace prefix, since load_xml removes the default namespace.
    const pugi::xml_document doc = ebay::load_xml(fixture("trading/AddItem-success.xml"));
    EXPECT_FALSE(ebay::required_text(doc, "AddItemResponse/ItemID").empty());
    EXPECT_EQ(doc.select_nodes("//Errors").size(), 1u);
    EXPECT_THROW(ebay::required_text(doc, "AddItemResponse/NoSuchThing"), ebay::missing_element);
    // optional_text gives an empty string where required_text throws missing_element.
    EXPECT_EQ(ebay::optional_text(doc, "AddItemResponse/NoSuchThing"), "");
    // Character references come back as the characters, in UTF-8.
    const pugi::xml_document d2 = ebay::load_xml("<a xmlns=\"urn:ebay:apis:eBLBaseComponents\"><b>C&#244;te &amp; co</b></a>");
    // &#244; comes back as the UTF-8 bytes C3 B4.
    EXPECT_EQ(ebay::required_text(d2, "a/b"), "C\xc3\xb4te & co");
}

TEST(EbayXml, MalformedRepliesKeepTheReplyAndSayWhy)
{
    testing_support::temp_home home;
    // These are an empty reply, an HTML page, an unclosed root, and a mismatched tag in a reply
    // holding an auth token.
    const std::string replies[] = {
        "",
        "<html><head><title>502 Bad Gateway</title></head><body><hr><br></body></html>",
        "<GetUserResponse><Ack>Success</Ack>",
        "<GetUserResponse><eBayAuthToken>secret-value</eBayAuthToken><Ack>Success</Ack><broken></GetUserResponse>",
    };
    for (const std::string& reply : replies) {
        SCOPED_TRACE(reply);
        // Removing the file first ensures that the file checked below comes from this reply.
        std::remove("last_failed_reply.xml");
        try {
            ebay::load_xml(reply);
            ADD_FAILURE() << "no exception";
        } catch (const ebay::missing_element&) {
            ADD_FAILURE() << "wrong exception";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_THAT(what, StartsWith("Failed to parse XML:\n"));
            // Longer than the prefix plus the save notice alone, so a reason is placed between
            // them.
            EXPECT_GT(what.size(), std::string("Failed to parse XML:\n\nDocument saved to last_failed_reply.xml").size());
            EXPECT_THAT(what, testing::EndsWith("\nDocument saved to last_failed_reply.xml"));
        }
        const std::string kept = testing_support::read_file("last_failed_reply.xml");
        if (reply.find("secret-value") == std::string::npos)
            EXPECT_EQ(kept, reply);
        else
            EXPECT_EQ(kept.find("secret-value"), std::string::npos);
        struct stat st {};
        ASSERT_EQ(::stat("last_failed_reply.xml", &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // Only the reply is saved; no request file is written.
        EXPECT_NE(::access("last_failed_request.xml", F_OK), 0);
    }
    // The prefix and the reason are joined with a newline.
    EXPECT_EQ(xml_parse_error_text("no closing tag"), "Failed to parse XML:\nno closing tag");
}

TEST(EbayXml, Escape)
{
    // &, <, > and " are escaped; the apostrophe is kept as it is.
    EXPECT_EQ(ebay::xml_escape("Nuts & <Bolts> \"5\" it's"), "Nuts &amp; &lt;Bolts&gt; &quot;5&quot; it's");
    EXPECT_EQ(ebay::xml_escape("C\xc3\xb4te\td'Ivoire\r\n"), "C\xc3\xb4te\td'Ivoire\r\n");
    // Tab, CR, LF and UTF-8 bytes are kept, but the control bytes 0x01 and 0x1f are dropped.
    EXPECT_EQ(ebay::xml_escape(std::string("a\x01" "b\x1f" "c", 5)), "abc");
    // Whatever goes in comes back out of a parsed document unchanged.
    const std::string title = "Brake pads <front> & rear \"OEM\" \xe2\x80\x94 Honda";
    testing_support::temp_home home;
    const pugi::xml_document doc = ebay::load_xml("<Item><Title>" + ebay::xml_escape(title) + "</Title><x a=\"" +
                                                  ebay::xml_escape(title) + "\"/></Item>");
    EXPECT_EQ(ebay::required_text(doc, "Item/Title"), title);
    // The escaped text reads back unchanged, both as element text and as an attribute value.
    EXPECT_EQ(ebay::required_text(doc, "Item/x/@a"), title);
}

TEST(EbayErrors, ReaderTable)
{
    testing_support::temp_home home;
    // The fixture lists 21916724, a warning, then 87.
    const pugi::xml_document failure = ebay::load_xml(fixture("trading/AddItem-failure.xml"));
    // Entries keep reply order and include warnings.
    const std::vector<ebay::error_entry> entries = ebay::read_error_entries(failure);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].code, 21916724);
    EXPECT_EQ(entries[1].severity, "Warning");
    EXPECT_EQ(entries[2].code, 87);
    const std::map<int, std::string> errors = ebay::read_errors(failure);
    // read_errors keeps only entries of Error severity, so the warning is left out.
    ASSERT_EQ(errors.size(), 2u);
    ebay::error e(errors, "<request/>", "<reply/>");
    const std::string what = e.what();
    // what() lists "code: message" lines in ascending code order, not in reply order.
    EXPECT_EQ(what, "87: " + errors.at(87) + "\n21916724: " + errors.at(21916724));
    EXPECT_TRUE(e.has(87));
    EXPECT_TRUE(e.has(21916724));
    EXPECT_FALSE(e.has(21917122));
    // A copy carries the message, request, reply and error map.
    const ebay::error copy = e;
    EXPECT_STREQ(copy.what(), e.what());
    EXPECT_EQ(copy.request, "<request/>");
    EXPECT_EQ(copy.reply, "<reply/>");
    EXPECT_EQ(copy.errors, errors);

    auto errors_elem = [](const std::string& code, const std::string& severity, const std::string& message) {
        return "<Errors><ShortMessage>s</ShortMessage><LongMessage>" + message + "</LongMessage><ErrorCode>" + code +
               "</ErrorCode><SeverityCode>" + severity + "</SeverityCode></Errors>";
    };
    struct row {
        const char* name;
        std::string errors;
        std::map<int, std::string> expected;
    };
    // A later message replaces an earlier one for the same code. Severity is matched
    // case-sensitively, and warnings are left out. "123abc" reads as code 0, while "1,234" reads
    // as 1234, the comma skipped.
    const row rows[] = {
        {"repeated code keeps the later message",
         errors_elem("10007", "Error", "first") + errors_elem("10007", "Error", "second"), {{10007, "second"}}},
        {"lower-case severity is neither", errors_elem("5", "error", "x") + errors_elem("6", "Warning", "w"), {}},
        {"a code that is no whole number is no code", errors_elem("123abc", "Error", "m") + errors_elem("1,234", "Error", "n"),
         {{0, "m"}, {1234, "n"}}},
        {"no errors", "", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const pugi::xml_document doc =
            ebay::load_xml("<AddItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Failure</Ack>" + r.errors +
                           "</AddItemResponse>");
        EXPECT_EQ(ebay::read_errors(doc), r.expected);
    }
    const pugi::xml_document missing = ebay::load_xml(
        "<R><Errors><ShortMessage>s</ShortMessage><ErrorCode>1</ErrorCode><SeverityCode>Error</SeverityCode></Errors></R>");
    // An error without a LongMessage throws missing_element.
    EXPECT_THROW(ebay::read_errors(missing), ebay::missing_element);
}

TEST(EbayErrors, FormatError)
{
    // Codes are in lowercase hex without padding; a code the system knows gets its message after
    // ": ".
    EXPECT_EQ(format_error(0xdeadbeef), "0xdeadbeef");
    EXPECT_EQ(format_error(0x1234567), "0x1234567");
    EXPECT_EQ(format_error(2), "0x2: No such file or directory");
}

TEST(EbayNotify, GoesThroughTheNoticeSinkCutToSize)
{
    testing_support::notice_recorder notices;
    std::wstring title(70, L'\u00e9');
    std::wstring text(300, L'x');
    text[254] = L'\u00e9';
    // The wide-string form is converted to UTF-8 for the notice sink.
    notify(title.c_str(), text.c_str());
    notify(std::string("Brake pads"), std::string("Listing failed"));
    const auto got = notices.notices();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, platform::notice_kind::notification);
    // Limits count characters, not bytes: 70 characters are cut to 63, and 300 to 255.
    EXPECT_EQ(wxString::FromUTF8(got[0].caption).length(), 63u);
    EXPECT_EQ(wxString::FromUTF8(got[0].text).length(), 255u);
    // The é at index 254 is the last character kept, and both of its UTF-8 bytes survive the cut.
    EXPECT_EQ(got[0].text.substr(got[0].text.size() - 2), "\xc3\xa9");
    EXPECT_EQ(got[1].caption, "Brake pads");
    // Short std::string texts pass through unchanged.
    EXPECT_EQ(got[1].text, "Listing failed");
}
