// Placeholder until the OAuth client lands: every call reports that it is not
// available yet.
#include "ebay/oauth.h"

#include <stdexcept>

namespace ebay {

std::string basic_auth() { return {}; }
void open_login() {}
logininfo login(const std::string&) { throw std::runtime_error("eBay sign-in is not available yet"); }
accesstoken refresh_token(const std::string&) { throw std::runtime_error("Token renewal is not available yet"); }

}
