#pragma once
// eBay's "verify yourself" page, shown to the user in a web view when the
// sold-listings search gets it instead of results.
//
// The modal dialog "Search" (resizable, with an OK button) shows the same
// search page of eBay's web site; its loop counts as a nested loop
// (platform/modaldialogs.h), so that nothing closes the listing page or the
// main window under the waiting research. The web view keeps its cookies in
// the HTTP client's cookie file (cookiestore.h): a verification passed here
// holds for the client's later searches.
#include <string>

class wxWindow;

// GUI thread. Shows the page of eBay's web site at path, runs the dialog's
// loop until OK, its close, or more than `seconds` whole seconds have passed since it was
// shown (a clock going backwards keeps waiting) and that page has loaded or
// failed to (the first "about:blank" does not count; a minute at most), and
// returns the page the web view then holds;
// "" at once without a web engine. The research runner calls it
// (research_runner::verify_fn).
std::string show_verification_page(wxWindow* parent, const std::string& path, int seconds = 3);
