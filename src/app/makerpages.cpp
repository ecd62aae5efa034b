#include "app/makerpages.h"

#include "app/app.h"
#include "core/settings.h"

wxString blacklist_page()
{
    return wxString::FromUTF8(get_server_url()) + "/blacklist";
}

wxString contact_page()
{
    return wxString::FromUTF8(contact_page_url);
}

wxString tutorials_page()
{
    return "https://partwright.invalid/tutorials";
}
