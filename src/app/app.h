#pragma once
// The application object: prepares the platform, runs start-up and the main
// loop. What an event handler throws is shown (caption "Exception") and the
// program goes on (platform::guarded_app); what start-up throws ends it.
#include "platform/handlerexceptions.h"

#include <memory>

namespace platform {
class http_transfers;
class single_instance;
}
namespace copies_ahead {
class store;
}
class camera_thread;
class peer_change_list;
class save_queues;

// One program runs per settings folder: a second start brings the running
// program's windows to the front and ends (exit code 0).
class app : public platform::guarded_app {
public:
    app();
    ~app() override;
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    void OnUnhandledException() override;

private:
    // What the program owns for the process (platform/installed.h) is
    // ended once nothing can reach it any more, else left, installed, to
    // the process's end.
    template <class T>
    static void let_go(std::unique_ptr<T>& value, bool unused);
    std::unique_ptr<save_queues> saves;
    // The upload copies made ahead (pictures/copiesahead.h).
    std::unique_ptr<copies_ahead::store> copies;
    // The network threads and the stop of the transfers
    // (platform/httptransfers.h).
    std::unique_ptr<platform::http_transfers> transfers;
    // The changes at a peer under way outside an upload (core/peerchanges.h).
    std::unique_ptr<peer_change_list> peer_changes;
    // The camera's jobs (pictures/camerathread.h).
    std::unique_ptr<camera_thread> camera_jobs;
    std::unique_ptr<platform::single_instance> instance;
    bool handed_over = false;   // another process of the folder runs
};

wxDECLARE_APP(app);
