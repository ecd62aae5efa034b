#include "app/startup.h"

#include "core/serverrequest.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/accesstoken.h"
#include "ebay/oauth.h"
#include "platform/librarystart.h"
#include "platform/outages.h"

#include <pugixml.hpp>

namespace {

bool salvagedesk()
{
    return setting::use_salvagedesk.on();
}

// The access token for the setup gate: a token that eBay refused to renew
// counts as none, so that setup runs; transport failures still end start-up.
std::string usable_token()
{
    try {
        return ebay::access_token().utf8_string();
    } catch (const ebay::token_refused&) {
        return {};
    }
}

std::string status_path()
{
    auto enc = [](const wxString& v) { return url_encode(v).utf8_string(); };
    return "/status?username=" + enc(get_ebay_user()) + "&email=" + enc(get_my_paypal()) +
           "&first_name=" + enc(get_first_name()) + "&last_name=" + enc(get_last_name()) +
           "&postal_code=" + enc(get_my_postal_code()) + "&phone=" + enc(get_phone());
}

void fill_empty_profile(const HttpRequest& status)
{
    struct {
        text_setting value;
        const char* header;
    } const fields[] = {{setting::first_name, "X-First-Name"},
                        {setting::last_name, "X-Last-Name"},
                        {setting::phone, "X-Phone"},
                        {setting::my_paypal, "X-Email"},
                        {setting::my_postal_code, "X-Postal-Code"}};
    for (const auto& f : fields)
        if (f.value.get().empty())
            f.value.set(status.header(f.header));
}

}

bool is_web_address(const std::string& url)
{
    auto starts = [&](const char* p) {
        size_t n = std::char_traits<char>::length(p);
        if (url.size() <= n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower((unsigned char)url[i]) != p[i])
                return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

std::string connecting_text(const std::string& server_url)
{
    try {
        return "Connecting to " + parse_base_url(server_url).host + "...";
    } catch (const std::exception&) {
        return "Connecting...";
    }
}

void split_lister_reply(const std::string& reply, std::string& user, std::string& password)
{
    user.clear();
    password.clear();
    std::string* out = &user;
    for (size_t i = 0; i < reply.size(); ++i) {
        char c = reply[i];
        if (c == '\\' && i + 1 < reply.size() && reply[i + 1] == ':') {
            *out += ':';
            ++i;
        } else if (c == ':' && out == &user) {
            out = &password;
        } else {
            *out += c;
        }
    }
}

bool uploader_login(startup_env& env)
{
    for (;;) {
        std::string user, password;
        if (!env.ask("Enter you uploader username:", false, user) || user.empty())
            return false;
        if (!env.ask("Enter you uploader password:", true, password) || password.empty())
            return false;
        set_uploader_credentials(user, password);
        UploaderRequest check("/ckuploader");
        expect_text(check, {}, {}, {401});
        check.not_done = "the lister was not signed in";
        check.send();
        if (check.status_code() == 200)
            return true;
        env.message("Invalid username/password", "Message");
    }
}

namespace {

// The lister's sign-in of a start through the companion service: the default
// lister of the seller's token, else the one the seller names. False when
// the start ends: the seller gave up, or a request failed, which the start
// tells as its one word like the status request below (the server out of
// reach or out of service: the connection-failure dialog, whose outage
// notice is not shown besides; any other failure: its message).
bool sign_in_lister(startup_env& env)
{
    platform::press_scope start;
    try {
        ServerRequest lister("/listers/default", true);
        lister.set_multipart({{"token", ebay::access_token().utf8_string()}});
        // Nothing (no default lister) or "user:password" on one line.
        expect_text(lister, [](const std::string& text) {
            return text.empty() || (text.find(':') != std::string::npos && text.front() != ':' &&
                                    text.find_first_of("\r\n") == std::string::npos);
        }, "a lister's name and password");
        lister.not_done = "the default lister was not signed in";
        std::string reply = lister.send();
        if (reply.empty())
            return uploader_login(env);
        std::string user, password;
        split_lister_reply(reply, user, password);
        set_uploader_credentials(user, password);
        return true;
    } catch (const platform::unreachable_error&) {
        start.forget_outage();
        env.connection_failure();
    } catch (const std::exception& e) {
        env.message(e.what(), "Message");
    }
    return false;
}

}

bool run_startup(startup_env& env)
{
    // The network's library, with the libraries it brings, loads here while
    // the GUI thread loads the toolkit's theme, before the first request.
    platform::start_network_library();
    if (env.init_camera() != 0)
        env.message("Failed to initialize SDK.", "Message");

    if (usable_token().empty() || env.category_tree_empty()) {
        if (!env.run_setup())
            return false;
    }

    env.refresh_reference_data();

    if (salvagedesk() && !sign_in_lister(env))
        return false;

    ServerRequest status(salvagedesk() ? std::string("/ckuploader") : status_path(), true);
    if (salvagedesk()) {
        auto c = get_uploader_credentials();
        status.user = c.user;
        status.password = c.password;
    }
    // Start-up tells its own failure as its one message (the connection-
    // failure dialog, or the status it got): the request does not go to the
    // outage place, whose notice would be a second one, and a reply that
    // broke off is told here.
    status.server_name.clear();
    status.quiet = true;
    // It reads every reply itself.
    status.door = {};
    std::string reply;
    try {
        reply = status.send();
    } catch (const std::exception&) {
        env.connection_failure();
        return false;
    }
    // A reply that broke off, or a web page (a proxy's sign-in page) in
    // place of the server's answer, did not come from the server.
    if (status.status_code() / 100 == 2 && (status.broke_off() || looks_like_markup(reply))) {
        env.connection_failure();
        return false;
    }

    env.start_vehicles_download();
    env.create_main_window();

    unsigned code = status.status_code();
    if (code == 200) {
        fill_empty_profile(status);
        std::string update = status.header("X-Update").utf8_string();
        // Only a web address is ever opened from the server's answer.
        if (!update.empty() && env.offer_update() && is_web_address(update))
            env.open_url(update);
        env.start_shipping_discount_profiles();
        setting::add_years_to_mpn.set(setting::add_years_to_mpn.get());
        env.make_top_window();
        return true;
    }
    if (code == 401)
        env.message("Lister password is invalid.", "Message");
    else
        env.message("Failed to connect to server: " + std::to_string(code), "Message");
    return false;
}

void on_shipping_discount_profiles(HttpRequest*, const std::string& reply)
{
    pugi::xml_document doc;
    if (!doc.load_string(reply.c_str()))
        return;
    pugi::xml_node root = doc.document_element();
    std::string ack = root.child_value("Ack");
    if (ack.empty() || ack == "Failure")
        return;
    setting::shipping_discount_profiles.set(wxString::FromUTF8(reply));
}
