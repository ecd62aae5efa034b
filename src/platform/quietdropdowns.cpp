#include "platform/quietdropdowns.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/eventfilter.h>
#include <wx/window.h>

#include <dlfcn.h>

namespace platform {

namespace {

// The GLib and GTK 3 functions used (the toolkit already loaded them).
using signal_connect_fn = unsigned long (*)(void* instance, const char* signal, void* handler, void* data,
                                            void* destroy, int flags);
using stop_emission_fn = void (*)(void* instance, const char* signal);
using get_data_fn = void* (*)(void* object, const char* key);
using set_data_fn = void (*)(void* object, const char* key, void* data);

template <class F>
F dropdown_gtk_function(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// The start of GDK 3's key event, as its header lays it out.
struct gdk_key_event_head {
    int type;
    void* window;
    signed char send_event;
    unsigned time;
    unsigned state;
    unsigned keyval;
};

constexpr unsigned gdk_shift_mask = 1u << 0;
constexpr unsigned gdk_control_mask = 1u << 2;
constexpr unsigned gdk_alt_mask = 1u << 3;

bool is_stepping_key(unsigned keyval)
{
    switch (keyval) {
    case 0xff50:   // Home
    case 0xff52:   // Up
    case 0xff54:   // Down
    case 0xff55:   // Page Up
    case 0xff56:   // Page Down
    case 0xff57:   // End
    case 0xff95:   // keypad Home
    case 0xff97:   // keypad Up
    case 0xff99:   // keypad Down
    case 0xff9a:   // keypad Page Up
    case 0xff9b:   // keypad Page Down
    case 0xff9c:   // keypad End
        return true;
    default:
        return false;
    }
}

// The drop-down's own handlers of the signal (the one that steps through its
// items among them) do not run; FALSE lets the event go on to the widgets
// around it, as if the drop-down had not been there.
int pass_dropdown_event_on(void* widget, const char* signal)
{
    static const auto stop = dropdown_gtk_function<stop_emission_fn>("g_signal_stop_emission_by_name");
    if (stop)
        stop(widget, signal);
    return 0;
}

int on_dropdown_scroll(void* widget, void*, void*)
{
    return pass_dropdown_event_on(widget, "scroll-event");
}

// Keys reach the drop-down itself only while its list is closed (an open
// list has them); a combo's text has already taken the keys it moves by.
int on_dropdown_key(void* widget, const gdk_key_event_head* event, void*)
{
    if (!event || !is_stepping_key(event->keyval) ||
        (event->state & (gdk_shift_mask | gdk_control_mask | gdk_alt_mask)) != 0)
        return 0;
    pass_dropdown_event_on(widget, "key-press-event");
    return 1;   // the key is used up: it steps nothing and moves no focus
}

bool is_dropdown_control(wxWindow* window)
{
    return dynamic_cast<wxChoice*>(window) || dynamic_cast<wxComboBox*>(window);
}

// Sees every window as the toolkit realizes it.
class dropdown_watch : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_CREATE)
            if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()))
                quiet_dropdown(window);
        return Event_Skip;
    }
};

}

void quiet_dropdown(wxWindow* control)
{
    static const auto connect = dropdown_gtk_function<signal_connect_fn>("g_signal_connect_data");
    static const auto get_data = dropdown_gtk_function<get_data_fn>("g_object_get_data");
    static const auto set_data = dropdown_gtk_function<set_data_fn>("g_object_set_data");
    if (!control || !is_dropdown_control(control) || !connect || !get_data || !set_data)
        return;
    void* widget = control->GetHandle();
    static char mark;
    if (!widget || get_data(widget, "partwright-quiet"))
        return;
    set_data(widget, "partwright-quiet", &mark);
    connect(widget, "scroll-event", reinterpret_cast<void*>(&on_dropdown_scroll), nullptr, nullptr, 0);
    connect(widget, "key-press-event", reinterpret_cast<void*>(&on_dropdown_key), nullptr, nullptr, 0);
}

void quiet_closed_dropdowns()
{
    static dropdown_watch* watch = nullptr;
    if (watch)
        return;
    watch = new dropdown_watch;
    wxEvtHandler::AddFilter(watch);
}

}
