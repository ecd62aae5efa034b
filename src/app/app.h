#pragma once
// The application object: prepares the platform, runs start-up and the main
// loop. What an event handler throws is shown (caption "Exception") and the
// program goes on (platform::guarded_app); what start-up throws ends it.
#include "platform/handlerexceptions.h"

class app : public platform::guarded_app {
public:
    bool OnInit() override;
    int OnRun() override;
    void OnUnhandledException() override;
};

wxDECLARE_APP(app);
