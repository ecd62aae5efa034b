#include "app/signout.h"

#include "core/settings.h"

void clear_signin_values()
{
    for (const char* name : signout_values)
        write_registry_string(wxString(), name);
}
