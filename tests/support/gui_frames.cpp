// Waiting for GTK to draw: its frame clock says when a frame has been laid
// out and painted. The GTK functions are the ones the toolkit loaded,
// looked up at run time (no GTK headers).
#include "guitest.h"

#include <wx/toplevel.h>
#include <wx/window.h>

#include <dlfcn.h>

namespace {

using frame_clock_of_fn = void* (*)(void* widget);
using request_phase_fn = void (*)(void* clock, int phases);
using signal_connect_fn = unsigned long (*)(void* instance, const char* signal, void (*handler)(), void* data,
                                            void* destroy_data, int flags);
using handler_disconnect_fn = void (*)(void* instance, unsigned long handler);

// GdkFrameClockPhase
constexpr int frame_phase_paint = 1 << 4;
constexpr int frame_phase_after_paint = 1 << 6;

void count_painted_frame(void* /*clock*/, void* count)
{
    ++*static_cast<int*>(count);
}

}

namespace testing_support {

bool wait_for_drawn_frames(wxWindow* window, int frames, int timeout_ms)
{
    const auto frame_clock_of = reinterpret_cast<frame_clock_of_fn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_frame_clock"));
    const auto request_phase = reinterpret_cast<request_phase_fn>(dlsym(RTLD_DEFAULT, "gdk_frame_clock_request_phase"));
    const auto connect = reinterpret_cast<signal_connect_fn>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
    const auto disconnect =
        reinterpret_cast<handler_disconnect_fn>(dlsym(RTLD_DEFAULT, "g_signal_handler_disconnect"));
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    if (!top || !frame_clock_of || !request_phase || !connect || !disconnect)
        return false;
    // A window not shown yet has no clock until GTK realizes it.
    void* clock = nullptr;
    if (!wait_until([&] { return (clock = frame_clock_of(top->GetHandle())) != nullptr; }, timeout_ms))
        return false;
    int painted = 0;
    const unsigned long handler =
        connect(clock, "after-paint", reinterpret_cast<void (*)()>(count_painted_frame), &painted, nullptr, 0);
    const bool drawn = wait_until([&] {
        if (painted < frames)
            request_phase(clock, frame_phase_paint | frame_phase_after_paint);
        return painted >= frames;
    }, timeout_ms);
    disconnect(clock, handler);
    return drawn;
}

}
