#pragma once
// What "Log out" forgets: the eBay tokens, the eBay user and the seller's
// profile. The postal code, the tokens' expiry times and every other
// setting stay.

// The values emptied, in the order they are written.
inline constexpr const char* signout_values[] = {"eBay Access Token", "eBay Refresh Token", "eBay user",
                                                 "First Name",        "Last Name",          "My PayPal",
                                                 "Phone"};

// Writes an empty text to each of them, in that order.
void clear_signin_values();
