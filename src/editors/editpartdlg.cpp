// Stand-in until the part template editor is built: says so and declines.
#include "editors/editpartdlg.h"

#include "platform/notbuilt.h"

editpartdlg::editpartdlg(wxWindow* parent, part* target, const model* current, bool bulk)
    : wxDialog(parent, wxID_ANY, bulk ? "Bulk Edit" : "Edit Part"), target_(target), current_(current), bulk_(bulk)
{
}

int editpartdlg::ShowModal()
{
    show_not_built("The part template editor");
    return wxID_CANCEL;
}
