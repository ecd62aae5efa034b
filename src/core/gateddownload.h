#pragma once
// A catalogue download from the maker's server that runs once in the
// background, started while the main window is built, and that later callers
// wait for. The gate opens however the download ends: a refused reply, a
// transfer that fails, a completion that throws, a request that cannot be
// made. Objects live for the whole process (a completion may still run while
// it ends). Any thread.
//
// The reply passes the maker's JSON door before the completion reads it: a
// 5xx is the server's outage (told once, by its notice), any other reply
// that is no JSON answer never reaches the completion. What the completion
// throws (a reply of another shape) is told in the same words as the door's
// refusals. A download whose list the waiting caller asks for again when it
// is missing (the caller then tells the failure) is quiet: it tells nothing
// but the outage, so one failure is one message. A download that failed is
// forgotten once its gate opens: nothing of it is kept, and the next start()
// downloads again.
#include "core/waitevent.h"
#include "platform/guarded.h"

#include <functional>
#include <string>

class HttpRequest;

class gated_download {
public:
    using completion = std::function<void(HttpRequest*, const std::string&)>;
    struct telling {
        // What is left undone when it fails ("the users were not loaded").
        std::string not_done;
        // Tells nothing but an outage: the caller that waits asks again.
        bool quiet = false;
    };
    // The download of `path` (an authorized request, `reload` as there),
    // whose answer goes to on_loaded; the gate opens once it has returned.
    gated_download(std::string path, bool reload, completion on_loaded, telling told);
    gated_download(const gated_download&) = delete;
    gated_download& operator=(const gated_download&) = delete;

    // Starts the background download unless one was started since the last
    // reset and did not fail. When the request cannot be made the gate opens
    // and this throws what making it threw; on the GUI thread the request is
    // made off it (making it reads the eBay token, which may have to be
    // renewed first) and what making it threw is told as a notice (unless
    // the download is quiet).
    void start();
    // Waits until the background download has ended, when one was started;
    // false when none was (then nothing is waited for). A download still on
    // its way is not waited for on the GUI thread: that is refused
    // (platform::refuse_wait_on_gui_thread).
    bool wait();
    // Waits for a running download, then forgets it: the next start()
    // downloads again.
    void reset();

private:
    const std::string path_;
    const bool reload_;
    const completion on_loaded_;
    const telling told_;
    wait_event ready_{true, false};   // manual reset, not signalled
    guarded<bool> started_;

    bool started();
    // Makes the request and sends it; the gate opens however that ends.
    void send();
    // The download failed: the gate opens and the next start() downloads.
    void forget_failure();
};
