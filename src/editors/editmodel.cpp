// Stand-in until the vehicle model editor is built: says so and declines.
#include "editors/editmodel.h"

#include "platform/notbuilt.h"

editmodel::editmodel(model* target, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Edit model"), target_(target)
{
}

int editmodel::ShowModal()
{
    show_not_built("The vehicle model editor");
    return wxID_CANCEL;
}
