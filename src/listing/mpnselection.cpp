// MPN selection of the conditions page. Stand-ins until it is built.
#include "app/mainframe.h"

std::set<wxString> mainframe::collect_mpn_choices()
{
    return {};
}

std::vector<mpnentry*> mainframe::find_mpn_entries()
{
    return {};
}
