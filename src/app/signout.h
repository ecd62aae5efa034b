#pragma once
// What "Log out" forgets: the eBay tokens, the eBay user and the seller's
// profile. The postal code, the tokens' expiry times and every other
// setting stay.
#include "core/settingkeys.h"

// The values emptied, in the order they are written.
using setting::signout_values;

// Writes an empty text to each of them, in that order.
void clear_signin_values();
