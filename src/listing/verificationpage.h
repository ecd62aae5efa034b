#pragma once
// eBay's "verify yourself" page, shown to the user in a web view when the
// sold-listings search gets it instead of results.
//
// The dialog "Search" (not modal, resizable, an OK button that only hides
// it) shows the same search page of eBay's web site; while it is open the
// other windows of the program are disabled, so that nothing can close the
// listing page under the waiting research. The web view keeps its cookies in
// the HTTP client's cookie file (cookiestore.h): a verification passed here
// holds for the client's later searches.
#include <string>

class wxWindow;

// GUI thread. Shows the page of eBay's web site at path, handles window
// events until more than `seconds` whole seconds have passed since it was
// shown (a clock going backwards keeps waiting) and that page has loaded or
// failed to (the first "about:blank" does not count; a minute at most), or
// the application is ending, and returns the page the web view then holds;
// "" at once without a web engine. The research runner calls it
// (research_runner::verify_fn).
std::string show_verification_page(wxWindow* parent, const std::string& path, int seconds = 3);
