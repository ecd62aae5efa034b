/*
 * Runs the first-run flow in a fixed order: listen, open consent, wait for the browser, then act
 * on the server's outcome. On success it downloads the eBay reference data and stores it together
 * with the tokens. The hooks decide how messages, consent and waiting appear.
 */
#include "app/firstrunsetup.h"

#include "core/settings.h"
#include "ebay/categories.h"
#include "ebay/referencedata.h"

#include <cstdint>

bool run_first_run_setup(const first_run_hooks& hooks, setup_server_options options)
{
    setup_server server(std::move(options));
    // A failed listen ends setup with false before any browser opens.
    if (!server.listen()) {
        hooks.message("Partwright already running.", "Message");
        return false;
    }
    hooks.open_consent();
    hooks.wait_for_browser(server);

    switch (server.wait()) {
    case setup_server::outcome::cancelled:
        return false;
    case setup_server::outcome::authorization_failed:
        hooks.message("Failed to authorize: " + server.authorization_error(), "Message");
        return false;
    case setup_server::outcome::exchange_failed:
        // Exchange errors propagate to the caller unchanged.
        std::rethrow_exception(server.exchange_error());
    default:
        break;
    }
    store_setup_data(server.login());
    return true;
}

void store_setup_data(const ebay::logininfo& login)
{
    const std::string& token = login.access_token;
    save_category_tree(ebay::get_category_tree(token));
    setting::conditions.set(wxString::FromUTF8(ebay::get_category_features(token, 6755)));
    set_ebay_details(ebay::get_details(token));
    set_store(ebay::get_store(token, login.username));
    // Tokens are stored after every request, so a failed request leaves no new token.
    set_ebay_access_token(login.access_token);
    set_ebay_refresh_token(login.refresh_token);
    const std::int64_t now = settings_now();
    // Expiry is now plus lifetime, narrowed to 32 bits: now 1000 and expires_in 7200 give 8200.
    setting::ebay_access_token_expires_at.set(int(std::int32_t(now + login.expires_in)));
    setting::ebay_refresh_token_expires_at.set(int(std::int32_t(now + login.refresh_token_expires_in)));
    set_ebay_user(login.username);
}
