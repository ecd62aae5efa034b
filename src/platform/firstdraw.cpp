#include "platform/firstdraw.h"

#include "platform/offthread.h"

#include <glib.h>
#include <wx/window.h>

#include <dlfcn.h>

#include <memory>
#include <utility>

namespace platform {

namespace {

// The GLib signal function used (the toolkit already loaded it).
using draw_connect_fn = unsigned long (*)(void* instance, const char* signal, void* handler, void* data,
                                            void (*destroy)(void* data, void* closure), int flags);
constexpr int draw_connect_after = 1;   // G_CONNECT_AFTER

// One wait for a window's first drawing; it goes with the window's widget.
struct first_draw {
    window_link window;
    std::function<void()> then;
};

// What runs in the idle moment after the drawing, while the window lives.
struct after_drawing {
    window_link window;
    std::function<void()> then;
};

void run_when_idle(after_drawing* later)
{
    g_idle_add(
        [](gpointer data) -> gboolean {
            std::unique_ptr<after_drawing> later(static_cast<after_drawing*>(data));
            if (later->window.alive() && later->then)
                later->then();
            return G_SOURCE_REMOVE;
        },
        later);
}

// The widget's "draw", after its own drawing: the first one hands `then` on
// (the frame it drew is out by the idle moment after it); later ones find
// nothing to do.
int on_draw(void*, void*, void* data)
{
    auto* wait = static_cast<first_draw*>(data);
    if (wait->then)
        run_when_idle(new after_drawing{wait->window, std::exchange(wait->then, {})});
    return 0;
}

void forget(void* data, void*)
{
    delete static_cast<first_draw*>(data);
}

}

void after_first_draw(wxWindow* window, std::function<void()> then)
{
    static const auto connect = reinterpret_cast<draw_connect_fn>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
    void* widget = window ? window->GetHandle() : nullptr;
    if (!widget || !connect)
        return;
    connect(widget, "draw", reinterpret_cast<void*>(&on_draw), new first_draw{window_link(window), std::move(then)},
            &forget, draw_connect_after);
}

}
