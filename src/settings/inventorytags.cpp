// Stand-in until inventory-tag printing is built: prints nothing.
#include "settings/inventorytags.h"

void print_inventory_tag(const wxString&, const wxString&, const wxString&, const wxString&, const wxImage*,
                         const wxString&, const wxString&, const wxString&, const wxString&, const wxString&,
                         const wxString&, const wxString&, const wxString&, const wxString&, const wxString&,
                         const wxString&)
{
}

void print_item_tag(const std::string&)
{
}
