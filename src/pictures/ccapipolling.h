#pragma once
// The network camera's event channel ("CCAPI Host", "CCAPI Port"). While a
// listing page is open, a chain of asynchronous requests long-polls the
// camera; every new picture it announces is downloaded from the camera into
// a new file of the photos folder (created when missing) and handed to the
// page. The chain runs on the network threads and ends when `running` turns
// false, or when a poll reply is empty or unreadable. A poll that fails (a
// camera that sleeps, is switched off or answers with an error status) is
// tried again, without a word, after a pause that grows with each failure in
// a row (ccapi_retry_pause_ms). Only a camera that has not answered at all
// (not even with an error status) since the chain started, for
// ccapi_silence_bound, is named once: its address is most likely mistyped.
// A download passes the picture door (platform/picturereply.h): only bytes
// that decode whole as a picture are saved; one that fails (broke off,
// refused, no picture) saves nothing and is told once for a run of such
// failures.
//
// Content addresses from the camera are trusted only for their path: every
// download goes to the configured host and port, and only paths under
// "/ccapi/" are fetched.
#include "core/settingkeys.h"
#include "pictures/toldonce.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ccapi_target {
    std::string host;   // empty: no network camera
    int port = setting::ccapi_port.fallback;
};

// "CCAPI Host" and "CCAPI Port" (8080 when unset).
ccapi_target ccapi_target_from_settings();

// A downloaded picture is never taken larger than this.
inline constexpr std::uint64_t ccapi_max_picture_size = std::uint64_t(100) << 20;

// Where the pictures go. add_picture gets the full path of each picture that
// was written whole, on a network thread; the page queues it to itself. A
// download under way when the chain stops is still saved and handed over
// (the camera will not announce it again): add_picture must outlive the
// chain's requests, and tell a picture that comes once its page has gone.
struct ccapi_downloads {
    std::string photos_folder;
    std::function<void(const std::string& path)> add_picture;
};

// How long a camera that never answered is polled without a word.
inline constexpr std::chrono::milliseconds ccapi_silence_bound{60000};

struct ccapi_chain {
    ccapi_target target;
    ccapi_downloads downloads;
    std::shared_ptr<std::atomic<bool>> running;
    mutable std::atomic<int> failed_polls{0};   // in a row
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::chrono::milliseconds silence_bound = ccapi_silence_bound;
    mutable std::atomic<bool> answered{false};      // any reply at all since the start
    mutable std::atomic<bool> said_silent{false};
    // A picture that cannot be saved, or does not come whole, is told once
    // per failure, not once per picture of a burst.
    told_once folder_failure;
    told_once download_failure;
};


// The pause before the next poll after this many failed polls in a row:
// 1 s, 2 s, 4 s, ... at most ccapi_longest_retry_pause_ms.
inline constexpr int ccapi_longest_retry_pause_ms = 30000;
int ccapi_retry_pause_ms(int failures);

// Starts the chain when the target has a host and returns its `running`
// flag; with an empty host nothing starts and the result is null.
std::shared_ptr<std::atomic<bool>> start_ccapi_feed(const ccapi_target& target, ccapi_downloads downloads,
                                                    std::chrono::milliseconds silence_bound = ccapi_silence_bound);

// Sends one long poll of the event channel; its completion goes on with the
// chain.
void poll_ccapi_events(std::shared_ptr<const ccapi_chain> chain);

// Ends a chain (the page closes): `running` false, and a DELETE of the event
// channel sent without waiting for it (its failure says nothing).
void stop_ccapi_feed(const std::shared_ptr<std::atomic<bool>>& running, const ccapi_target& target);

// The paths to fetch from one poll reply: its "addedcontents" (a list of
// content addresses), each through ccapi_content_path, those it refuses left
// out; none when the reply has no such member. A reply that is not JSON, or
// whose "addedcontents" is not a list of texts, throws.
std::vector<std::string> ccapi_added_paths(const std::string& body);

// The path (with its query) of a content address that may be fetched: it
// must lie under "/ccapi/" without ".." segments. The address's own host and
// port are ignored.
std::optional<std::string> ccapi_content_path(const std::string& address);
