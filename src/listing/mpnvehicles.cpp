#include "listing/mpnvehicles.h"

#include "app/mainframe.h"

std::vector<mpn_vehicle_entry> mpn_vehicle_entries(const wxString&)
{
    // The MPN database is not part of this build yet.
    return {};
}

std::vector<mpnentry> member_mpn_entries(mainframe& frame)
{
    std::vector<mpnentry> out;
    for (const mpnentry* entry : frame.find_mpn_entries())
        if (entry)
            out.push_back(*entry);
    return out;
}
