#include "platform/webview.h"

#include "platform/guithread.h"
#include "platform/modaldialogs.h"
#include "platform/notices.h"
#include "platform/offthread.h"
#include "platform/programmodule.h"

#include <glib.h>
#include <gmodule.h>
#include <wx/log.h>
#include <wx/popupwin.h>
#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <dlfcn.h>

#include <future>
#include <memory>
#include <set>

namespace platform {

namespace {

// Set once warm_web_engine's thread has ended, whether the engine's
// libraries loaded or not (GUI thread).
std::shared_future<void> libraries_loaded;

struct web_engine {
    web_engine_entry_fn entry = nullptr;
    web_engine_prepare_fn prepare = nullptr;
    std::string error;   // why there is no entry
};

// The module, loaded once; a failure stays.
const web_engine& load_web_engine()
{
    if (libraries_loaded.valid())
        libraries_loaded.wait();
    static const web_engine engine = [] {
        web_engine out;
        void* module = open_program_module(web_engine_module, &out.error);
        if (!module)
            return out;
        out.entry = reinterpret_cast<web_engine_entry_fn>(::dlsym(module, web_engine_entry));
        out.prepare = reinterpret_cast<web_engine_prepare_fn>(::dlsym(module, web_engine_prepare));
        if (!out.entry)
            out.error = std::string(web_engine_module) + ": no " + web_engine_entry;
        return out;
    }();
    return engine;
}

// The warm-up and the web view it keeps ready (GUI thread).
struct warm_up {
    bool asked = false;            // warm_web_engine was called
    bool hosted = false;           // a host was given (start-up's call has none)
    wxWeakRef<wxWindow> host;
    wxWeakRef<wxWindow> holder;    // the hidden window the view waits in
    wxWeakRef<wxWindow> window;    // the ready view's window, while it waits
    web_view* view = nullptr;      // valid while window is
    bool loaded = false;           // its first page, and so its web process, is there
    // The windows of the web views made or handed out since, neither closed
    // nor given back.
    std::set<wxWindow*> open;
};
warm_up warm;

bool warming_goes_on()
{
    if (application_ending())
        return false;
    if (!warm.hosted)
        return true;   // start-up: no main window yet
    return warm.host && !warm.host->IsBeingDeleted();
}

// The hidden window the ready view waits in: a child of the host, or before
// there is one a window of its own (never shown), which goes with the host
// once one is given.
wxWindow* holder()
{
    if (!warm.holder)
        warm.holder = new wxPopupWindow(warm.host ? warm.host.get() : nullptr);
    return warm.holder;
}

// The host given after the warm-up began: a holder of the warm-up's own goes
// with it (the ready view, if any, within it).
void adopt_host(wxWindow* host)
{
    warm.hosted = true;
    warm.host = host;
    if (!host)
        return;
    host->Bind(wxEVT_DESTROY, [host](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() != host || !warm.holder || warm.holder->GetParent())
            return;
        wxWindow* own = warm.holder;
        warm.holder = nullptr;
        warm.window = nullptr;
        warm.view = nullptr;
        own->Destroy();
    });
}

// Runs step on the GUI thread when its main loop is next idle (nothing
// else to handle, paints and input included). Any thread.
void when_idle(void (*step)())
{
    g_idle_add(
        [](gpointer fn) -> gboolean {
            reinterpret_cast<void (*)()>(fn)();
            return G_SOURCE_REMOVE;
        },
        reinterpret_cast<gpointer>(step));
}

void make_view_ready();

// Once the last view handed out or made since the warm-up has closed,
// another is made ready (nothing when one was given back).
void watch_closing(wxWindow* window)
{
    window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == window && warm.open.erase(window) > 0 && warm.open.empty())
            when_idle(&make_view_ready);
    });
}

// The steps of making a view ready, each in an idle moment of its own: the
// module and what all views share, then the view, hidden. Its web process
// starts with its first page. Nothing while a web view is open (it would
// share the machine with that view's page) or one waits.
void make_view_ready()
{
    if (warm.window || !warm.open.empty() || !warming_goes_on())
        return;
    web_engine_prepare_fn prepare = load_web_engine().prepare;
    if (prepare)
        prepare();
    when_idle([] {
        const web_engine& engine = load_web_engine();
        if (warm.window || !warm.open.empty() || !warming_goes_on() || !engine.entry)
            return;   // without an engine, the first new_web_view says why
        web_view* view = engine.entry(holder());
        if (!view)
            return;
        warm.view = view;
        warm.window = view->window();
        watch_closing(view->window());
        warm.loaded = false;
        view->on_settled = [](const wxString&) { warm.loaded = true; };
    });
}

// A view handed out or made since the warm-up.
void count_open(web_view* view)
{
    warm.open.insert(view->window());
}

}

bool web_view::run_script(const wxString& script, wxString* result)
{
    const waiting_loop waiting;
    return engine_run_script(script, result);
}

wxString web_view::page_source() const
{
    const waiting_loop waiting;
    return engine_page_source();
}

web_view* new_web_view(wxWindow* parent)
{
    if (warm.window) {
        web_view* view = warm.view;
        warm.window = nullptr;
        warm.view = nullptr;
        view->on_settled = nullptr;
        view->window()->Reparent(parent);
        count_open(view);
        return view;
    }
    const web_engine& engine = load_web_engine();
    if (!engine.entry) {
        static bool told = false;
        if (!told)
            // Told once the page is built, above the window the seller works in.
            show_message("The web engine could not be loaded: " + engine.error);
        told = true;
        return nullptr;
    }
    web_view* view = engine.entry(parent);
    if (view && warm.asked) {
        watch_closing(view->window());
        count_open(view);
    }
    return view;
}

void give_back_web_view(web_view* view)
{
    if (!view)
        return;
    wxWindow* window = view->window();
    // Only a view this warm-up watches, while nothing waits.
    if (!warm.open.count(window) || warm.window || !warming_goes_on() || window->IsBeingDeleted())
        return;
    wxWindow* const waits_in = holder();
    warm.open.erase(window);
    view->on_title = nullptr;
    view->on_navigating = nullptr;
    view->on_settled = [](const wxString&) { warm.loaded = true; };
    window->Reparent(waits_in);
    warm.view = view;
    warm.window = window;
    warm.loaded = false;
    view->load_url("about:blank");
}

void warm_web_engine(wxWindow* host)
{
    if (warm.asked) {
        if (!warm.hosted && host)
            adopt_host(host);
        return;
    }
    warm.asked = true;
    if (host)
        adopt_host(host);
    // The main window paints first.
    when_idle([] {
        if (!warming_goes_on())
            return;
        auto loaded = std::make_shared<std::promise<void>>();
        libraries_loaded = loaded->get_future().share();
        run_in_background([loaded] {
            // Through GLib's module loader, never the system loader
            // directly: it takes its own lock and then the system loader's,
            // in the order the toolkit does on the GUI thread, and the
            // engine's libraries (libsoup's constructor) take GLib's again
            // while the system loader's is held.
            g_module_open(web_engine_library, G_MODULE_BIND_LOCAL);   // stays loaded
            // The graphics libraries the first web view loads as it starts
            // (the toolkit's own GL ones are in already): here, the GUI
            // thread does not wait for them. Missing ones are the engine's
            // matter.
            for (const char* library : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLESv2.so.2"})
                g_module_open(library, G_MODULE_BIND_LOCAL);
            loaded->set_value();
            when_idle(&make_view_ready);
        });
    });
}

bool web_view_waiting()
{
    return warm.window && warm.loaded;
}

bool web_view_made_ready()
{
    return bool(warm.window);
}

void end_web_engine_warm_up()
{
    if (libraries_loaded.valid())
        libraries_loaded.wait();
}

}
