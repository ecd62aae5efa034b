#pragma once
// The application object: prepares the platform, runs start-up and the main
// loop. What an event handler throws is shown (caption "Exception") and the
// program goes on (platform::guarded_app); what start-up throws ends it.
#include "platform/handlerexceptions.h"

#include <memory>

namespace platform {
class single_instance;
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
    std::unique_ptr<save_queues> saves;
    std::unique_ptr<platform::single_instance> instance;
    bool handed_over = false;   // another process of the folder runs
};

wxDECLARE_APP(app);
