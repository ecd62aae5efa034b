// Stand-in until the fitment lookup is built: no vehicles, and the dialog
// says it is not available.
#include "editors/fitment.h"

#include "platform/notbuilt.h"

std::set<fitmentrow> lookup_fitment(const std::set<wxString>&)
{
    return {};
}

fitment::fitment(wxWindow* parent, const std::set<wxString>&, const model*)
    : wxDialog(parent, wxID_ANY, "Fitment")
{
}

int fitment::ShowModal()
{
    show_not_built("The fitment chart");
    return wxID_OK;
}
