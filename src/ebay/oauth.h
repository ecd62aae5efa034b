#pragma once
// eBay OAuth2: consent, code exchange and token renewal.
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

std::string basic_auth();
void open_login();
logininfo login(const std::string& code);
// Synchronous renewal; throws on failure.
accesstoken refresh_token(const std::string& refresh_token);

}
