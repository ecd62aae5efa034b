#pragma once
// First-run setup: runs while the program has no usable eBay token or no
// stored category tree. It serves the setup pages on the local host, opens
// eBay's consent page in the browser, waits for the seller's consent, profile
// and template, and then stores the eBay reference data and the tokens.
#include "app/setupserver.h"

#include <functional>
#include <string>

struct first_run_hooks {
    // Shows a message (text, caption) and returns when it was closed.
    std::function<void(const std::string&, const std::string&)> message;
    // Opens eBay's consent page; the default starts the browser.
    std::function<void()> open_consent = [] { ebay::open_login(); };
    // Returns when the server's outcome is known, showing meanwhile that
    // setup waits for the browser, with a way out (server.cancel()). The
    // default waits without a window.
    std::function<void(setup_server&)> wait_for_browser = [](setup_server& server) { server.wait(); };
};

// The whole setup; false when start-up must end ("Partwright already
// running." when the port is taken, "Failed to authorize: " and eBay's error
// when consent was refused, nothing more when the user cancelled the wait). What the code exchange or the reference-data
// requests throw reaches the caller; what was stored before stays stored.
bool run_first_run_setup(const first_run_hooks& hooks, setup_server_options options = {});

// Stores, in this order: the category tree, the conditions of category 6755
// ("Conditions"), "eBay Details", "Store", both tokens, their expiry times
// (now plus their lifetimes) and "eBay user". The tokens come last, so that
// a failed request leaves the program without a token and setup runs again.
void store_setup_data(const ebay::logininfo& login);
