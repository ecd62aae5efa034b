#pragma once
// The application object: prepares the platform, runs start-up and the main
// loop. What an event handler throws is shown (caption "Exception") and the
// program goes on (platform::guarded_app); what start-up throws ends it.
#include "platform/handlerexceptions.h"

#include <memory>

namespace platform {
class single_instance;
}
namespace copies_ahead {
class store;
}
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
    void finish_saves();
    void let_go_of_upload_copies();
    std::unique_ptr<save_queues> saves;
    // The upload copies made ahead (pictures/copiesahead.h).
    std::unique_ptr<copies_ahead::store> copies;
    std::unique_ptr<platform::single_instance> instance;
    bool handed_over = false;   // another process of the folder runs
};

wxDECLARE_APP(app);
