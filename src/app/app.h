#pragma once
#include <wx/app.h>

// The application object. Start-up and shutdown are built on top of this.
class app : public wxApp {
public:
    bool OnInit() override;
};
