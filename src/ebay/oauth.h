#pragma once
// eBay OAuth2: consent, code exchange and token renewal.
//
// The application credentials come from the settings "eBay App ID" (the
// client id), "eBay Cert ID" and "eBay RuName" (the redirect name).
#include <ctime>
#include <stdexcept>
#include <string>

namespace ebay {

struct logininfo {
    std::string access_token;
    std::string refresh_token;
    std::string username;
    std::string name;
    std::string email;
    std::string phone;
    std::string postal_code;
    int expires_in = 0;
    int refresh_token_expires_in = 0;
};

// eBay answered a renewal with an OAuth error (the refresh token was refused):
// the program holds no usable token and must ask the seller to sign in again.
struct token_refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct accesstoken {
    std::string access_token;
    std::time_t expires_at = 0;
};

// The fifteen scope identifiers joined by single spaces.
std::string scope_list();

// "eBay App ID:eBay Cert ID" in Base64 without line breaks.
std::string basic_auth();

// The address of eBay's consent page: client_id, redirect_uri,
// response_type=code, scope and state, each value percent-encoded.
std::string consent_url(const std::string& state);

// The state of the last consent page opened by open_login ("" before any).
std::string login_state();
// Whether a redirect's state is the one of the last consent page (compared in
// constant time; false while no consent page was opened).
bool is_login_state(const std::string& state);

// Makes a new random state for this run's consent and returns the consent
// page's address with it.
std::string begin_login();

// Opens the consent page (begin_login) in the default browser and returns at
// once. Throws std::runtime_error when no browser can be started.
void open_login();

// Exchanges the authorization code (passed on exactly as received in the
// redirect) for tokens and identifies the seller through Commerce Identity
// and GetUser. Synchronous; throws on failure.
logininfo login(const std::string& code);

// Readers of the replies met on the way (login and refresh_token use them).
// The token endpoint's answer to an authorization code: the two tokens and
// their lifetimes (username and profile left empty); eBay's error throws
// "Failed to login: <error>" (a line feed and eBay's description instead of
// ": " when given).
logininfo read_code_reply(const std::string& reply);
// Commerce Identity's user: its "username".
std::string read_identity_username(const std::string& reply);
// GetUser: e-mail, name, phone and postal code of the registration address
// into info.
void read_user_profile(const std::string& reply, logininfo& info);
// The token endpoint's answer to a refresh token; its error throws
// token_refused as refresh_token says.
accesstoken read_refresh_reply(const std::string& reply);

// Synchronous renewal of the access token. An error reply (eBay refused the
// refresh token) throws token_refused "Failed to refresh token: <error>", with
// a line feed and eBay's description when given.
accesstoken refresh_token(const std::string& refresh_token);

}
