#include "ebay/oauth.h"

#include "core/settings.h"
#include "ebay/request.h"
#include "ebay/xml.h"
#include "platform/guarded.h"
#include "platform/noanswerwords.h"
#include "platform/percentencode.h"
#include "platform/randomtext.h"

#include <nlohmann/json.hpp>
#include <wx/base64.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstddef>

namespace ebay {

namespace {

const char* const scope_names[] = {
    "",
    "/sell.marketing.readonly",
    "/sell.marketing",
    "/sell.inventory.readonly",
    "/sell.inventory",
    "/sell.account.readonly",
    "/sell.account",
    "/sell.fulfillment.readonly",
    "/sell.fulfillment",
    "/sell.analytics.readonly",
    "/sell.finances",
    "/sell.payment.dispute",
    "/commerce.identity.readonly",
    "/commerce.notification.subscription",
    "/commerce.notification.subscription.readonly",
};

// The state of the consent page opened last (begin_login).
guarded<std::string> current_state;

// Percent-encodes everything but letters, digits and "-._~".
std::string encode(const std::string& text)
{
    return platform::percent_encode(text, platform::is_unreserved, platform::hex_case::upper);
}

// A request to the token endpoint with the client's Basic authorisation.
std::string post_token(const std::string& body, const char* not_done)
{
    HttpRequest request(std::string(), std::string(), true);
    aim(request, service::api, "/identity/v1/oauth2/token");
    request.headers = "Content-Type: application/x-www-form-urlencoded\r\n" +
                      header_line("Authorization: Basic ", basic_auth());
    request.body = body;
    // A refused grant is a 400 or 401 whose JSON object names it: read by
    // the caller. Any other answer is an object that carries a token.
    expect_rest_json(request, {400, 401}, [](unsigned status, const nlohmann::json& j) {
        if (!j.is_object())
            return std::string("the answer is no token reply");
        if (status / 100 != 2)
            return j.contains("error") ? std::string() : platform::no_answer_words(status);
        if (!j.contains("access_token") && !j.contains("error"))
            return std::string("the answer carries no access token");
        return std::string();
    });
    request.not_done = not_done;
    return request.send();
}

std::string text_value(const nlohmann::json& j)
{
    return j.is_string() ? j.get<std::string>() : j.dump();
}

// The deepest nesting of arrays and objects in JSON text, brackets within
// strings left out: one pass, before the text is parsed.
std::size_t json_nesting(const std::string& text)
{
    std::size_t depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// The token endpoint's and Commerce Identity's replies are flat objects. One
// nested deeper than any of them is refused before it is read: its values
// end up in messages, writing a deeply nested value out takes stack in
// proportion to its depth, and building one costs far more than its bytes
// suggest. (The JSON library's parse with a callback would check as it
// reads, but its work grows with the square of an array's length.)
nlohmann::json parse_flat_reply(const std::string& reply, const char* what)
{
    constexpr std::size_t max_depth = 32;
    if (json_nesting(reply) > max_depth)
        throw std::runtime_error(std::string("The ") + what + " nests more than " + std::to_string(max_depth) +
                                 " levels deep");
    return nlohmann::json::parse(reply);
}

nlohmann::json parse_token_reply(const std::string& reply)
{
    return parse_flat_reply(reply, "token reply");
}

// A lifetime in seconds: a JSON number (a fraction is cut off) from 0 up to
// the largest int; another number is refused, another kind throws the JSON
// reader's type error.
int seconds(const nlohmann::json& j, const char* key)
{
    const nlohmann::json& value = j.at(key);
    if (value.is_number()) {
        const double d = value.get<double>();
        if (!(d >= 0 && d < 2147483648.0))
            throw std::runtime_error(std::string("The token reply's \"") + key + "\" is out of range");
    }
    return value.get<int>();
}

}

std::string scope_list()
{
    std::string out;
    for (const char* name : scope_names) {
        if (!out.empty())
            out += ' ';
        out += std::string("https://api.ebay.com/oauth/api_scope") + name;
    }
    return out;
}

std::string basic_auth()
{
    const std::string pair = get_ebay_app_id() + ":" + get_ebay_cert_id();
    return wxBase64Encode(pair.data(), pair.size()).utf8_string();
}

std::string consent_url(const std::string& state)
{
    return address(service::auth, "/oauth2/authorize") + "?client_id=" + encode(get_ebay_app_id()) +
           "&redirect_uri=" + encode(get_ebay_runame()) + "&response_type=code&scope=" + encode(scope_list()) +
           "&state=" + encode(state);
}

std::string login_state()
{
    return current_state.copy();
}

bool is_login_state(const std::string& state)
{
    const std::string expected = login_state();
    if (expected.empty() || state.size() != expected.size())
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < state.size(); ++i)
        diff |= static_cast<unsigned char>(state[i] ^ expected[i]);
    return diff == 0;
}

std::string begin_login()
{
    const std::string state = platform::random_hex(16);
    *current_state.locked() = state;
    return consent_url(state);
}

void open_login()
{
    const std::string url = begin_login();
    if (!wxLaunchDefaultBrowser(wxString::FromUTF8(url)))
        throw std::runtime_error("Failed to open eBay's sign-in page in the browser:\n" + url);
}

logininfo read_code_reply(const std::string& reply)
{
    const nlohmann::json j = parse_token_reply(reply);
    if (j.is_object() && j.contains("error")) {
        if (j.contains("error_description"))
            throw std::runtime_error("Failed to login:\n" + text_value(j["error"]) + "\n" +
                                     text_value(j["error_description"]));
        throw std::runtime_error("Failed to login: " + text_value(j["error"]));
    }
    if (!j.is_object() || !j.contains("access_token"))
        throw std::runtime_error("access_token not found in eBay's answer: the sign-in was not completed.");

    logininfo info;
    info.access_token = j.at("access_token").get<std::string>();
    info.refresh_token = j.at("refresh_token").get<std::string>();
    info.expires_in = seconds(j, "expires_in");
    info.refresh_token_expires_in = seconds(j, "refresh_token_expires_in");
    return info;
}

std::string read_identity_username(const std::string& reply)
{
    return parse_flat_reply(reply, "user reply").at("username").get<std::string>();
}

void read_user_profile(const std::string& reply, logininfo& info)
{
    const pugi::xml_document doc = load_xml(reply);
    info.email = required_text(doc, "//User/Email");
    info.name = required_text(doc, "//User/RegistrationAddress/Name");
    info.phone = required_text(doc, "//User/RegistrationAddress/Phone");
    info.postal_code = required_text(doc, "//User/RegistrationAddress/PostalCode");
}

logininfo login(const std::string& code)
{
    logininfo info = read_code_reply(post_token("grant_type=authorization_code&redirect_uri=" +
                                                encode(get_ebay_runame()) + "&code=" + code,
                                                "the eBay sign-in was not finished"));
    RestRequest identity(service::identity, "/commerce/identity/v1/user/", info.access_token);
    expect_rest_json(identity, {}, [](unsigned, const nlohmann::json& j) {
        return j.is_object() && j.contains("username") && j["username"].is_string() ? std::string()
                                                                                    : std::string("the answer names no user");
    });
    identity.not_done = "the eBay sign-in was not finished";
    info.username = read_identity_username(identity.send());

    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><GetUserRequest xmlns=\"urn:ebay:apis:eBLBaseComponents\">"
        "<UserID>" + xml_escape(info.username) + "</UserID><DetailLevel>ReturnAll</DetailLevel></GetUserRequest>";
    read_user_profile(call(info.access_token, "GetUser", body, 100), info);
    return info;
}

accesstoken read_refresh_reply(const std::string& reply)
{
    const nlohmann::json j = parse_token_reply(reply);
    if (j.is_object() && j.contains("error")) {
        const std::string error = text_value(j["error"]);
        const std::string description = j.contains("error_description") ? text_value(j["error_description"]) : "";
        throw token_refused("Failed to refresh token: " + error + (description.empty() ? "" : "\n" + description));
    }
    accesstoken t;
    t.access_token = j.at("access_token").get<std::string>();
    t.expires_at = static_cast<std::time_t>(settings_now() + seconds(j, "expires_in"));
    return t;
}

accesstoken refresh_token(const std::string& refresh_token)
{
    return read_refresh_reply(post_token("grant_type=refresh_token&refresh_token=" + encode(refresh_token) +
                                         "&scope=" + encode(scope_list()),
                                         "the eBay sign-in was not renewed"));
}

}
