// Start-up endpoints of the maker's server: the seller's status, the lister
// check and the default lister of the companion-service mode.
#include "standin/standin.h"

namespace {

// The /listers/default reply joins these two as "user:password".
const char* const demo_lister_user = "demo";
const char* const demo_lister_password = "demo";

// Compares the whole Authorization header exactly, so any other scheme spelling, extra spaces or
// other credentials fail.
bool lister_ok(const httplib::Request& req)
{
    std::string auth = req.get_header_value("Authorization");
    // "demo:demo" in Base64.
    return auth == "Basic ZGVtbzpkZW1v";
}

}

STANDIN_MODULE(startup)
{
    // Seller status: the contact details travel only in response headers, and the body is just
    // "ok".
    s.http().Get("/status", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-First-Name", "Dana");
        res.set_header("X-Last-Name", "Demo");
        res.set_header("X-Phone", "555-0100");
        res.set_header("X-Email", "dana@example.com");
        res.set_header("X-Postal-Code", "97201");
        res.set_content("ok", "text/plain");
    });
    // Lister check: a missing or wrong Authorization header gets 401 with a Basic challenge for
    // realm "lister".
    s.http().Get("/ckuploader", [](const httplib::Request& req, httplib::Response& res) {
        if (!lister_ok(req)) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"lister\"");
            res.set_content("unauthorized", "text/plain");
            return;
        }
        res.set_content("ok", "text/plain");
    });
    s.http().Post("/listers/default", [](const httplib::Request& req, httplib::Response& res) {
        // form_of finds the token field in multipart forms with unquoted names as well as in
        // url-encoded ones.
        auto form = standin::form_of(req);
        // Any non-empty token gets the demo credentials; a missing or empty token gets an empty
        // 200 body.
        if (form.count("token") && !form["token"].content.empty())
            res.set_content(std::string(demo_lister_user) + ":" + demo_lister_password, "text/plain");
        else
            res.set_content("", "text/plain");
    });
}
