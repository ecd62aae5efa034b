// The listing page's Mobile Capture button.
#include "app/mainframe.h"
#include "pictures/httpcaptureserver.h"
#include "pictures/mobilecapturedlg.h"

void mainframe::on_mobile_capture(wxCommandEvent&)
{
    show_mobile_capture(this, capture_server.get());
}
