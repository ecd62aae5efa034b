#pragma once
// The one gate every replacement of the main window's page and every close
// of the main window passes. A window destroyed under a running nested loop
// (a modal dialog, a message box, a file chooser, a popup menu) takes the
// program down, and the loop's continuation may still act on its page: so
// while a loop runs (platform::nested_loops_open), a move is held, whoever
// asks for it, and carried out once, in the order asked, after the loops
// have ended. A move may wait for more than the loops (ready: Home pressed
// while the listing is handed over waits for the hand-over); a move that no
// longer applies when its time comes (applies false) is dropped and the
// status line says so. GUI thread.
#include <wx/string.h>
#include <wx/timer.h>

#include <deque>
#include <functional>

class page_gate {
public:
    struct move {
        std::function<void()> run;
        // What it waits for besides the loops; empty: the loops alone.
        std::function<bool()> ready;
        // Checked when it is carried out later; empty: it always applies.
        std::function<bool()> applies;
        // The status line's word when it is dropped.
        wxString dropped;
    };

    // `tell` writes the status line.
    explicit page_gate(std::function<void(const wxString&)> tell);
    ~page_gate();
    page_gate(const page_gate&) = delete;
    page_gate& operator=(const page_gate&) = delete;

    // Whether a nested loop runs now.
    static bool loops_open();
    // Carries the move out now when nothing holds it (true), else holds it
    // (false).
    bool pass(move m);
    // How many moves are held.
    std::size_t held() const { return waiting.size(); }
    // Forgets the held moves (the window goes).
    void drop_all();

private:
    std::function<void(const wxString&)> tell;
    std::deque<move> waiting;
    wxTimer timer;
    bool carrying_out = false;
    void carry_out_ready();
};
