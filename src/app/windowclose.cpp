#include "app/windowclose.h"

#include "app/mainframe.h"
#include "app/pagegate.h"
#include "app/programend.h"
#include "app/sellerwork.h"
#include "core/peerchanges.h"
#include "core/runninguploads.h"
#include "core/savequeues.h"
#include "listing/listingpage.h"
#include "listing/listingsession.h"
#include "listing/uploadthread.h"
#include "platform/messageboxes.h"
#include "platform/programname.h"

#include <wx/event.h>
#include <wx/msgdlg.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// "a, b and c": the changes a close waits for.
std::string join_changes(const std::vector<std::string>& changes)
{
    std::string out;
    for (std::size_t i = 0; i < changes.size(); ++i)
        out += (i == 0 ? "" : i + 1 == changes.size() ? " and " : ", ") + changes[i];
    return out;
}

const wxString called_off = "Closing Partwright was called off.";

}

window_close::window_close(mainframe& f) : frame(f)
{
    timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { on_timer(); });
}

window_close::~window_close()
{
    timer.Stop();
}

bool window_close::listing_work_running() const
{
    // The listing Next prepares (its wait for the seller's queued picture
    // edits, its assembly, its hand-over) is seller work the close waits for.
    return upload_threads_running() > 0 || waited_work_under_way();
}

void window_close::uploads_changed()
{
    if (waiting())
        frame.show_waiting(wait_text());
}

wxString window_close::wait_text() const
{
    // The listing work comes first; then the catalogue's saves.
    const wxString verb = ending() ? "ends" : "closes";
    if (!listing_work_running()) {
        const std::vector<std::string> saves = save_queues::current().unanswered();
        if (!saves.empty())
            return "Partwright " + verb + " once the server has saved " + wxString::FromUTF8(join_changes(saves)) +
                   ".";
        if (waits_for_peer_changes()) {
            std::vector<std::string> arrivals;
            for (const peer_change& c : peer_change_list::current().all())
                arrivals.push_back(peer_changes::arrival_text(c));
            if (!arrivals.empty())
                return "Partwright " + verb + " once " + wxString::FromUTF8(join_changes(arrivals)) + ".";
        }
    }
    if (ending()) {
        const std::vector<running_upload> uploads = running_uploads::all();
        if (uploads.empty())
            return "Partwright ends once the listing is handed to its upload.";
        return "Partwright ends when the running uploads finish: " + wxString::FromUTF8(running_uploads::titles(uploads));
    }
    return sign_out ? "Partwright logs out and closes once the listing is uploaded."
                    : "Partwright closes once the listing is uploaded.";
}

void window_close::wait_for(wait why)
{
    // An end outranks a close; the end on a signal outranks both.
    if (waiting_for != wait::signal && (why != wait::close || waiting_for == wait::none))
        waiting_for = why;
    frame.show_waiting(wait_text());
    timer.Start(250);
}

void window_close::end_once_uploads_done()
{
    wait_for(wait::end);
}

void window_close::end_on_signal(std::chrono::milliseconds limit)
{
    signal_deadline = std::chrono::steady_clock::now() + limit;
    wait_for(wait::signal);
}

void window_close::log_out()
{
    // The sign-in is forgotten when the close goes ahead (on_close): until
    // then the seller may still say No, and a running upload still needs it.
    sign_out = true;
    if (!frame.Close() && !waiting())
        frame.show_waiting("Logging out was called off.");
}

void window_close::on_timer()
{
    // Never under a running nested loop: destroying the window there takes
    // the program down.
    if (page_gate::loops_open())
        return;
    if (waiting_for == wait::signal) {
        // The saves need no window: the program's end waits for them.
        if ((listing_work_running() || waits_for_peer_changes()) && std::chrono::steady_clock::now() < signal_deadline) {
            frame.show_waiting(wait_text());
            return;
        }
        timer.Stop();
        frame.Close(true);
        return;
    }
    if (listing_work_running())
        return;
    if (!save_queues::current().idle() || waits_for_peer_changes()) {
        frame.show_waiting(wait_text());
        return;
    }
    timer.Stop();
    waiting_for = wait::none;
    if (!frame.Close())
        frame.show_waiting(called_off);
}

void window_close::on_close(wxCloseEvent& event)
{
    // Never inside a nested loop (a dialog, a message box, a file chooser, a
    // popup menu): the close is asked again, once, when the loops have
    // ended, and goes through its questions then.
    if (event.CanVeto() && page_gate::loops_open()) {
        event.Veto();
        if (held)
            return;
        held = true;
        frame.after_loops([this] {
            held = false;
            if (!frame.Close() && !waiting())
                frame.show_waiting(called_off);
        });
        return;
    }
    if (event.CanVeto() && listing_work_running()) {
        event.Veto();
        if (waiting())
            return;
        const int answer = platform::message_box("A listing is still being prepared or uploaded.\n"
                                                 "Close Partwright once it is done?",
                                                 wxString::FromUTF8(programname), wxYES_NO | wxICON_QUESTION, &frame);
        if (answer != wxYES) {
            sign_out = false;
            return;
        }
        wait_for(wait::close);
        return;
    }
    // The catalogue's saves still on their way: the close waits for them;
    // a second close asks whether to end without them. The same for the
    // changes at a peer under way (a new price, a SKU, a donor vehicle, a
    // picture of the part numbers, the seller's work whose saves its
    // completion queues).
    const bool saves = !save_queues::current().idle() && !save_queues::current().given_up_at_end();
    if (event.CanVeto() && (saves || waits_for_peer_changes())) {
        event.Veto();
        if (!waiting()) {
            wait_for(wait::close);
            return;
        }
        if (saves ? ask_to_end_without_saves() : ask_to_end_without_peer_changes())
            frame.CallAfter([this] { frame.Close(); });
        return;
    }
    if (event.CanVeto() && !may_discard_sellers_work()) {
        event.Veto();
        sign_out = false;
        return;
    }
    if (!event.CanVeto())
        cut_off_waited_work();
    // The close goes ahead; an upload it could not wait for (a close that
    // cannot be refused, the program's end on a signal) keeps the sign-in
    // until it has ended.
    if (std::exchange(sign_out, false))
        sign_out_once_uploads_end();
    event.Skip();
}

bool window_close::may_discard_sellers_work()
{
    // The seller's work: on the listing page in view, or the pictures Back
    // took along into the session.
    listing_page* page = frame.listing_in_view();
    const wxString question = page ? (page->has_sellers_work() ? wxString(discard_changes_question) : wxString())
                                   : (frame.current_session().pictures.empty() ? wxString() : wxString(pictures_question));
    return question.empty() ||
           platform::message_box(question, wxString::FromUTF8(programname), wxYES_NO | wxICON_QUESTION, &frame) == wxYES;
}

bool window_close::ask_to_end_without_saves()
{
    const std::vector<std::string> saves = save_queues::current().unanswered();
    if (saves.empty())
        return false;
    const int answer = platform::message_box("The server has not saved " + wxString::FromUTF8(join_changes(saves)) +
                                                 " yet.\nClose Partwright now and lose these changes?",
                                             wxString::FromUTF8(programname),
                                             wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, &frame);
    if (answer != wxYES)
        return false;
    save_queues::current().give_up_at_end();
    return true;
}

bool window_close::waits_for_peer_changes() const
{
    return !peer_changes_given_up && !peer_change_list::current().all().empty();
}

bool window_close::ask_to_end_without_peer_changes()
{
    const std::vector<peer_change> changes = peer_change_list::current().all();
    if (changes.empty())
        return false;
    wxString text;
    for (const peer_change& c : changes)
        text += wxString::FromUTF8(c.what + " has not reached " + c.peer + " yet.\n");
    text += changes.size() == 1 ? wxString::FromUTF8("Close Partwright now? The change may then never reach " +
                                                     changes.front().peer + ".")
                                : wxString("Close Partwright now? These changes may then never arrive.");
    const int answer = platform::message_box(text, wxString::FromUTF8(programname),
                                             wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, &frame);
    if (answer != wxYES)
        return false;
    peer_changes_given_up = true;
    return true;
}
