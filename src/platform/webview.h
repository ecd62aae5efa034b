#pragma once
// Web views: pages shown by the web engine (the template gallery, the
// Settings preview and builder, eBay's verification page).
//
// The web engine and the many libraries it brings come from a module beside
// the program and are not loaded as the program starts: loading them took
// longer than all the rest of start-up. The program warms the engine once
// its main window is up (warm_web_engine); without that, the first web view
// loads it. Without the module (or without a working engine) new_web_view()
// returns null, and callers show what they can without it.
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
    // The wait runs the program's events, as a nested loop counted in
    // platform/modaldialogs.h: no window goes away under it.
    bool run_script(const wxString& script, wxString* result = nullptr);
    virtual wxString current_url() const = 0;
    // The page's source; its wait is counted as run_script's is.
    wxString page_source() const;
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

protected:
    // The engine's own calls behind run_script and page_source: each runs
    // events until the engine answers.
    virtual bool engine_run_script(const wxString& script, wxString* result) = 0;
    virtual wxString engine_page_source() const = 0;
};

// A web view in parent, showing "about:blank"; null when there is no web
// engine. The first call loads the engine (or waits for warm_web_engine's
// loading to end).
web_view* new_web_view(wxWindow* parent);

// The web engine made ready ahead, so that the first web view, and every
// later one, shows its page without waiting for the engine to load or for
// its web process to start. The program calls it with its main window
// once that is on the screen (platform/firstdraw.h): its libraries loading
// earlier held the system loader's lock while the window was made. A call
// with no host begins it before there is one; the host given later is the
// one the warm-up then goes with. When the GUI
// thread is next idle, the engine's libraries load on a thread; then, in
// an idle moment of the GUI thread, one web view is made, hidden, and its
// web process starts. new_web_view hands that view out (moved into its
// parent); once a view handed out has closed, another is made ready the
// same way. The hidden view waits in a window that goes with host (before
// a host is given, in a hidden window of its own, which goes with the host
// given later). Without a web engine nothing is said here: the first
// new_web_view says it. GUI thread; later calls only give the host when
// none was given.
void warm_web_engine(wxWindow* host);

// The program ends: waits for the engine's libraries still loading on
// their thread (a load cut short by the process's exit could crash it).
// GUI thread.
void end_web_engine_warm_up();

// A web view handed out, given back before its window closes (its owner
// calls this as it goes, before its windows are destroyed): when no other
// view waits, it waits hidden as the ready one, its web process kept, its
// page blank, its handlers gone, and the next new_web_view hands
// it out at once; otherwise (or without the warm-up) it goes with its parent
// as before. GUI thread.
void give_back_web_view(web_view* view);

// True while a web view waits ready with its page loaded (tests and
// benchmarks).
bool web_view_waiting();
// True once a web view waits ready, its page loaded or not.
bool web_view_made_ready();

// The module's file name, and its entry point: a C function that makes a
// web view, or returns null.
inline constexpr char web_engine_module[] = "libpartwright-webengine.so";
inline constexpr char web_engine_entry[] = "partwright_new_web_view";
// The web engine's own library, which the module brings in.
inline constexpr char web_engine_library[] = "libwebkit2gtk-4.0.so.37";
using web_engine_entry_fn = web_view* (*)(wxWindow* parent);
// And the one warm_web_engine calls first, in an idle moment of its own:
// makes what all web views share, so that the first one is made quicker.
inline constexpr char web_engine_prepare[] = "partwright_prepare_web_engine";
using web_engine_prepare_fn = void (*)();

}
