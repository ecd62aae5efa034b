#include "app/app.h"

#include "app/guinotices.h"
#include "app/mainframe.h"

bool app::OnInit()
{
    install_gui_notices();
    auto* frame = new mainframe;
    frame->Show();
    SetTopWindow(frame);
    return true;
}
