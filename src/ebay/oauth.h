#pragma once
// eBay OAuth2: consent, code exchange and token renewal.
#include <ctime>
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
