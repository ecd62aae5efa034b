// Stand-in until the Settings dialog is built: says so and declines.
#include "settings/settingsdlg.h"

#include "platform/notbuilt.h"

settingsdlg::settingsdlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Settings", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX, "dialog")
{
}

int settingsdlg::ShowModal()
{
    show_not_built("The Settings dialog");
    return wxID_CANCEL;
}
