// Stand-in until the inventory check tool is built: says so.
#include "settings/inventory.h"

#include "platform/notbuilt.h"

inventory::inventory(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Inventory")
{
}

int inventory::ShowModal()
{
    show_not_built("The inventory check");
    return wxID_OK;
}
