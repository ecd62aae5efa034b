#pragma once
// The maker's web pages that the Tools and Help menus open in the browser.
#include <wx/string.h>

// The companion service's blacklist page: "/blacklist" on the maker's server.
wxString blacklist_page();
// The maker's contact page (also offered when the server cannot be reached).
wxString contact_page();
// The maker's tutorials.
wxString tutorials_page();
