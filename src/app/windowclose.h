#pragma once
// The main window's close and the program's end on a signal: what they wait
// for, the questions they ask and what the status line says meanwhile. The
// window only switches pages; its close asks this.
//
// - A close waits for the seller's listing work (a Next preparing the
//   listing, its hand-over, the uploads) after the seller said Yes to
//   "Close once it is done?"; then for the catalogue's saves and the changes
//   at a peer (the seller's work whose saves only its completion queues
//   counts as one), naming them; a second close asks whether to close
//   without them. Last it asks about the seller's typed changes or the
//   pictures Back took along.
// - Asked while a nested loop runs, the close is asked again, once, when
//   the loops have ended.
// - The end an upload asked for waits as a close does, and says so.
// - The end on a signal keeps the window while the listing work and the
//   changes at a peer go on, up to its bound, saying what it waits for;
//   then the window closes without a question, and a listing still being
//   prepared then is written down as not listed.
// GUI thread.
#include <wx/string.h>
#include <wx/timer.h>

#include <chrono>

class mainframe;
class wxCloseEvent;

class window_close {
public:
    explicit window_close(mainframe& frame);
    ~window_close();
    window_close(const window_close&) = delete;
    window_close& operator=(const window_close&) = delete;

    // The frame's wxEVT_CLOSE_WINDOW.
    void on_close(wxCloseEvent& event);
    // Log out: the window closes (through the questions of a close) and the
    // sign-in is forgotten once the close goes ahead.
    void log_out();
    // The end on a signal, waiting up to `limit`.
    void end_on_signal(std::chrono::milliseconds limit);
    // The end an upload asked for: once the listing work is done, the
    // window closes as a close asked by the seller.
    void end_once_uploads_done();
    // Whether the program ends once the uploads are done (an upload's end or
    // a signal).
    bool ending() const { return waiting_for == wait::end || waiting_for == wait::signal; }
    // Whether a close or an end waits.
    bool waiting() const { return waiting_for != wait::none; }
    // A listing assembled by Next, its hand-over or an upload still running.
    bool listing_work_running() const;
    // The running uploads changed: the status line says again what a
    // waiting close waits for.
    void uploads_changed();

private:
    enum class wait { none, close, end, signal };
    mainframe& frame;
    wait waiting_for = wait::none;
    std::chrono::steady_clock::time_point signal_deadline;
    bool sign_out = false;
    bool held = false;   // asked inside a loop, to be asked again after it
    bool peer_changes_given_up = false;
    wxTimer timer;

    void wait_for(wait why);
    void on_timer();
    wxString wait_text() const;
    // The changes at a peer under way (core/peerchanges.h) the close waits
    // for, unless the seller chose to close without them.
    bool waits_for_peer_changes() const;
    // A second close while the catalogue's saves or the changes at a peer
    // are on their way: true when the seller chose to close without them.
    bool ask_to_end_without_saves();
    bool ask_to_end_without_peer_changes();
    // The seller's last question before the window goes; false: No.
    bool may_discard_sellers_work();
};
