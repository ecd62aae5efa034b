#pragma once
// The seller's eBay access token, renewed when it has expired.
#include "ebay/oauth.h"

#include <wx/string.h>

#include <functional>
#include <optional>
#include <string>

namespace ebay {

// The stored access token ("eBay Access Token"). When it has expired
// ("eBay Access Token Expires At", judged by settings_now) and a refresh
// token is stored, the token is renewed first (refresh_token) and the new
// token and its expiry are stored; empty when the refresh token has expired
// too. One renewal at a time: a thread that finds another one renewing waits
// for it and then takes the token it stored. Throws what the renewal throws
// (token_refused when eBay refused the refresh token), leaving the stored
// tokens alone. Any thread but the GUI thread: a window uses
// with_access_token (ebay/tokenforwindow.h). While the GUI-thread request
// check is on (platform/httprequest.h) it hears of every call there, and the
// call gives only a token at hand, else throws
// platform::gui_thread_request_error.
wxString access_token();

// The access token when it can be had without asking eBay: the stored one
// when it has not expired, empty when it cannot be renewed (no refresh
// token, or that has expired too). Nothing when it must be renewed first, or
// another thread is renewing it: access_token() then, off the GUI thread.
// Never waits. Any thread.
std::optional<wxString> access_token_at_hand();

// Test seam: the renewal call (empty = refresh_token).
void set_token_refresher_for_tests(std::function<accesstoken(const std::string&)> refresher);

}
