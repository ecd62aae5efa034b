// The stand-in's eBay OAuth: the consent page, which sends the browser back
// to the application's redirect with a code and the state it was given, and
// the token endpoint (authorization-code and refresh-token grants).
//
// The redirect goes to the stand-in key "oauth.redirect" when it is set,
// else to redirect_uri when that is an http(s) address, else to the
// first-run server at "http://127.0.0.1:6390/". With the key "oauth.deny"
// set, the consent page answers with error=access_denied instead of a code.
#include "standin/ebay.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cctype>

namespace standin {

namespace {

std::string url_encode(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void send_oauth_error(httplib::Response& res, int status, const std::string& error, const std::string& description)
{
    res.status = status;
    res.set_content(nlohmann::json{{"error", error}, {"error_description", description}}.dump(2), "application/json");
}

}

}

STANDIN_MODULE(ebayoauth)
{
    using namespace standin;

    s.http().Get("/oauth2/authorize", [&s](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("client_id").empty() || req.get_param_value("response_type") != "code" ||
            req.get_param_value("scope").empty()) {
            res.status = 400;
            res.set_content("<html><body>The request is missing client_id, response_type=code or scope."
                            "</body></html>",
                            "text/html");
            return;
        }
        std::string target = s.get("oauth.redirect").value_or("");
        const std::string redirect_uri = req.get_param_value("redirect_uri");
        if (target.empty())
            target = redirect_uri.rfind("http://", 0) == 0 || redirect_uri.rfind("https://", 0) == 0
                         ? redirect_uri
                         : "http://127.0.0.1:6390/";
        target += target.find('?') == std::string::npos ? "?" : "&";
        const std::string state = req.get_param_value("state");
        if (s.get("oauth.deny")) {
            target += "state=" + url_encode(state) + "&error=access_denied&error_description=" +
                      url_encode("The user denied access");
        } else {
            static std::atomic<int> issued{0};
            // Codes look like eBay's: characters that must be encoded in a URL.
            const std::string code = "v^1.1#i^1#f^0#r^1#I^3#p^3#t^Ul41XzM6standin" + std::to_string(++issued);
            s.put("oauth.code." + code, "issued");
            target += "code=" + url_encode(code) + "&expires_in=299";
            if (req.has_param("state"))
                target += "&state=" + url_encode(state);
        }
        res.status = 302;
        res.set_header("Location", target);
    });

    s.http().Post("/identity/v1/oauth2/token", [&s](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("Authorization").rfind("Basic ", 0) != 0) {
            send_oauth_error(res, 401, "invalid_client", "client authentication failed");
            return;
        }
        const std::string grant = req.get_param_value("grant_type");
        if (grant == "authorization_code") {
            const std::string code = req.get_param_value("code");
            if (code.empty() || s.get("oauth.code." + code).value_or("") != "issued") {
                res.status = 400;
                res.set_content(s.read_fixture("ebay/rest/oauth-token-error.json"), "application/json");
                return;
            }
            s.put("oauth.code." + code, "redeemed");
            res.set_content(s.read_fixture("ebay/rest/oauth-token-code.json"), "application/json");
        } else if (grant == "refresh_token") {
            if (req.get_param_value("refresh_token").empty()) {
                send_oauth_error(res, 400, "invalid_grant", "the provided authorization refresh token is invalid "
                                                            "or was issued to another client");
                return;
            }
            s.put("oauth.last_refresh_token", req.get_param_value("refresh_token"));
            s.put("oauth.last_scope", req.get_param_value("scope"));
            res.set_content(s.read_fixture("ebay/rest/oauth-token-refresh.json"), "application/json");
        } else {
            send_oauth_error(res, 400, "unsupported_grant_type", "grant type in request is not supported by the "
                                                                "authorization server");
        }
    });
}
