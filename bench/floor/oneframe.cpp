// The least wxWidgets program that shows a window: one frame the size of the
// screen, nothing in it. The start-up benchmark starts it beside the program
// and compares the two, the floor that start-up is held to.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>

namespace {

class one_frame : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "One frame", wxDefaultPosition, wxGetDisplaySize());
        frame->Show();
        return true;
    }
};

}

wxIMPLEMENT_APP(one_frame);
