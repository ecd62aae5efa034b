// Stand-in until the condition and tag editor is built: says so and declines.
#include "editors/edittag.h"

#include "platform/notbuilt.h"

edittag::edittag(wxWindow* parent, tag* target, const wxArrayString&, bool, wxString)
    : wxDialog(parent, wxID_ANY, "Edit condition"), target_(target)
{
}

int edittag::ShowModal()
{
    show_not_built("The condition and tag editor");
    return wxID_CANCEL;
}
