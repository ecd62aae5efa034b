/*
 * Builds the addresses of the maker's web pages from the "Server URL" setting: the blacklist page
 * is appended to the whole setting, and the site pages keep only its scheme, host and port.
 */
#include "app/makerpages.h"

#include "core/settings.h"

#include <wx/uri.h>

wxString blacklist_page()
{
    return wxString::FromUTF8(get_server_url()) + "/blacklist";
}

wxString maker_site_page(const std::string& path)
{
    const wxURI server(wxString::FromUTF8(get_server_url()));
    if (!server.HasScheme() || !server.HasServer())
        return {};
    wxString host = server.GetServer();
    // An IPv6 host needs brackets to keep the port's colon apart from the address.
    if (server.GetHostType() == wxURI_IPV6ADDRESS)
        host = "[" + host + "]";
    wxString site = server.GetScheme() + "://" + host;
    if (server.HasPort())
        site += ":" + server.GetPort();
    return site + wxString::FromUTF8(path);
}

wxString contact_page()
{
    return maker_site_page("/contact/");
}

wxString tutorials_page()
{
    return maker_site_page("/tutorials/");
}
