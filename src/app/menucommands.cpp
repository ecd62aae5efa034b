// The menu commands of the main window. Commands still to come say what is
// not available yet.
#include "app/mainframe.h"
#include "editors/backup.h"
#include "platform/notbuilt.h"
#include "settings/settingsdlg.h"

void mainframe::on_settings(wxCommandEvent&)
{
    settingsdlg dialog(this);
    dialog.ShowModal();
}

void mainframe::on_reset(wxCommandEvent&)
{
    backup dialog;
    dialog.ShowModal();
}

void mainframe::on_update_categories(wxCommandEvent&)
{
    show_not_built("Updating the eBay categories");
}

void mainframe::logout(wxCommandEvent&)
{
    show_not_built("Log out");
}

void mainframe::on_history(wxCommandEvent&)
{
    show_not_built("The History command");
}

void mainframe::on_blacklist(wxCommandEvent&)
{
    show_not_built("The blacklist page");
}

void mainframe::on_show_types(wxCommandEvent&)
{
    show_not_built("The Show filter");
}

void mainframe::on_contact(wxCommandEvent&)
{
    show_not_built("The contact page");
}

void mainframe::on_tutorials(wxCommandEvent&)
{
    show_not_built("The tutorials page");
}
