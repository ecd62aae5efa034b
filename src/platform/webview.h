#pragma once
// Web views: pages shown by the web engine (the template gallery, the
// Settings preview and builder, eBay's verification page).
//
// The web engine and the many libraries it brings are loaded on the first
// web view, from a module beside the program, not when the program starts:
// most sessions never open one, and loading them took longer than all the
// rest of start-up. Without the module (or without a working engine)
// new_web_view() returns null, and callers show what they can without it.
//
// A web view lives as long as its window: the parent window owns and
// destroys the window, and the web_view goes with it. Everything here runs
// on the GUI thread.
#include <functional>
#include <string>

class wxString;
class wxWindow;

namespace platform {

class web_view {
public:
    virtual ~web_view() = default;

    // The control itself, to lay out, size and focus.
    virtual wxWindow* window() = 0;

    virtual void load_url(const wxString& url) = 0;
    // Shows html as the page at base (an address the page's relative links
    // resolve against).
    virtual void set_page(const wxString& html, const wxString& base) = 0;
    // Runs a script in the page and waits for it; result (when given) gets
    // its value as text. False when the script failed or no page is there.
    virtual bool run_script(const wxString& script, wxString* result = nullptr) = 0;
    virtual wxString current_url() const = 0;
    virtual wxString page_source() const = 0;
    // True while a page is loading.
    virtual bool is_busy() const = 0;
    // Keeps the view's cookies in file (the Netscape text format, which the
    // HTTP client reads too). False when the engine cannot.
    virtual bool keep_cookies_in(const std::string& file) = 0;

    // What the page does, told on the GUI thread while the view lives.
    std::function<void(const wxString& title)> on_title;
    // Asked before the view goes to another address; false keeps the page.
    std::function<bool(const wxString& url)> on_navigating;
    // A page has loaded, or failed to load.
    std::function<void(const wxString& url)> on_settled;
};

// A web view in parent, showing "about:blank"; null when there is no web
// engine. The first call loads the engine.
web_view* new_web_view(wxWindow* parent);

// The module's file name, and its entry point: a C function that makes a
// web view, or returns null.
inline constexpr char web_engine_module[] = "libpartwright-webengine.so";
inline constexpr char web_engine_entry[] = "partwright_new_web_view";
using web_engine_entry_fn = web_view* (*)(wxWindow* parent);

}
