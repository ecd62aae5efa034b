#include "app/app.h"

#include <wx/frame.h>

bool app::OnInit()
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Partwright");
    frame->Show();
    SetTopWindow(frame);
    return true;
}
