#pragma once
// The decisions of the "Reset" dialog, apart from its window: which resets
// there are, what a reset asks, sends and shows, and when the local catalogue
// caches are dropped. The dialog supplies the hooks; tests supply their own.
#include <functional>
#include <string>

struct catalogue_reset {
    const char* button;         // "Reset Vehicles"
    const char* confirmation;   // asked with Yes and No before anything is sent
    const char* path;           // "/reset/models" on the maker's server
    const char* what;           // "the vehicles": what the server puts back
};

// Vehicles, Parts, Conditions in the dialog's order.
extern const catalogue_reset catalogue_resets[3];

// What the dialog shows for the server's reply: "Reset succeeded." for exactly
// "ok", otherwise "Reset failed:" directly followed by the reply.
std::string reset_notice(const std::string& reply);

// Asks the maker's server to reset (an authorised GET that bypasses the
// cache) and returns its reply. Slow: run it off the GUI thread. Throws when
// the request cannot be sent. A change at the server the close and the
// program's end wait for (core/peerchanges.h) until its answer is in.
std::string send_catalogue_reset(const std::string& path);

struct reset_hooks {
    // Yes (true) or No for the confirmation text.
    std::function<bool(const std::string& text)> confirm;
    // Runs work (possibly on another thread) and then, on the GUI thread,
    // done with its result or failed with the error text when it threw.
    std::function<void(std::function<std::string()> work, std::function<void(const std::string&)> done,
                       std::function<void(const std::string&)> failed)>
        run;
    // Shows the outcome (caption "Message").
    std::function<void(const std::string& text)> notice;
    // Shows a failed request (caption "Exception").
    std::function<void(const std::string& text)> error;
    // Sends the request; send_catalogue_reset unless a test replaces it.
    std::function<std::string(const std::string& path)> send = send_catalogue_reset;
    // Called once the caches were dropped (pages built from them are stale
    // now); may be empty.
    std::function<void()> dropped;
};

// One reset: confirm; on Yes send, then show the outcome, drop the catalogue
// caches whatever the reply was and call dropped. An outcome that never
// runs (the program's end dropped it) leaves what the server answered to be
// said in the program's last word. No sends nothing; a request that
// cannot be sent is shown as an error and keeps the caches. Returns whether
// a request was started.
bool start_catalogue_reset(const catalogue_reset& reset, const reset_hooks& hooks);
