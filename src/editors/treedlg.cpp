// Stand-in until the category tree dialog is built: says so and declines.
#include "editors/treedlg.h"

#include "platform/notbuilt.h"

#include <wx/app.h>

treedlg::treedlg() : wxDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxID_ANY, "Select Category")
{
}

int treedlg::ShowModal()
{
    show_not_built("The eBay category chooser");
    return wxID_CANCEL;
}
