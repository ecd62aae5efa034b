#pragma once
// The small window that tells the user Partwright is starting while start-up
// waits for the servers: the program's icon, "Connecting to <host>..." and
// Cancel. It shows only when start-up takes longer than a moment (a normal
// start never shows it), stays out of the way of start-up's own dialogs and
// goes for good when the main window appears. Cancel and its close box end
// the program at once with the exit code of a failed start, whatever request
// start-up is waiting for. GUI thread only.
#include <wx/string.h>
#include <wx/timer.h>

#include <functional>

class wxFrame;

// The exit code of a failed start (the process ends with 255).
constexpr int failed_start_exit_code = -1;

// Ends the process at once with failed_start_exit_code. Nothing waits for the
// request in flight; the settings file is always whole on disk, as each write
// replaces it in one step.
[[noreturn]] void end_failed_start();

class starting_window {
public:
    // Shows the window after delay_ms unless close() came first. cancel runs
    // for Cancel and the close box (the program's default ends the process).
    explicit starting_window(const wxString& text, int delay_ms = 500,
                             std::function<void()> cancel = end_failed_start);
    ~starting_window();   // closes
    starting_window(const starting_window&) = delete;
    starting_window& operator=(const starting_window&) = delete;

    // Start-up shows a dialog of its own: the window steps aside until
    // resume(), and does not appear meanwhile.
    void suspend();
    void resume();
    // The main window appeared or start-up ended: no starting window from
    // here on.
    void close();

    // The window while it is on the screen, else null.
    wxFrame* shown() const;

private:
    void build();   // once, when it is due
    void show();

    wxString text_;
    std::function<void()> cancel_;
    wxTimer timer_;
    wxFrame* window_ = nullptr;
    bool due_ = false;
    bool suspended_ = false;
    bool closed_ = false;
};
