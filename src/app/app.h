#pragma once
// The application object: prepares the platform, runs start-up and the main
// loop, and owns the last-resort handling of exceptions.
#include <wx/app.h>

class app : public wxApp {
public:
    bool OnInit() override;
    int OnRun() override;
    void OnUnhandledException() override;
    bool OnExceptionInMainLoop() override;
};

wxDECLARE_APP(app);

// The maker's contact page, opened from the connection-failure dialog.
extern const char* const contact_page_url;
