#pragma once
// Web pages the conditions and listing pages open in the default browser.
#include <wx/string.h>

#include <functional>

// True for an http:// or https:// address (scheme in any case).
bool is_http_address(const wxString& url);

// Opens the address in the default browser when it is http(s); anything else
// (a file, a script, an empty text) is not opened. Returns whether it was
// handed on. When no browser starts, the address is shown with a Copy button
// (nobrowser.h). GUI thread.
bool open_web_page(const wxString& url);

// The web search for a part number.
wxString mpn_search_link(const wxString& number);

// Replaces what opens a page (tests); returns the previous opener. An empty
// opener restores the default browser.
using web_opener = std::function<void(const wxString&)>;
web_opener set_web_opener(web_opener opener);
