#pragma once
// The maker's web pages that the Tools and Help menus open in the browser.
#include <wx/string.h>

#include <string>

// The companion service's blacklist page: "/blacklist" on the maker's server.
wxString blacklist_page();
// A page of the maker's own site: the path on the "Server URL" setting's
// scheme, host and port ("http://server.example:8080/api" and "/contact/"
// give "http://server.example:8080/contact/"); empty when the setting names
// no host.
wxString maker_site_page(const std::string& path);
// The maker's contact page (also offered when the server cannot be reached).
wxString contact_page();
// The maker's tutorials.
wxString tutorials_page();
