#include "app/app.h"

#include "app/appenv.h"
#include "app/mainframe.h"
#include "app/programend.h"
#include "app/programsinks.h"
#include "app/sellerwork.h"
#include "app/startingwindow.h"
#include "app/startupthread.h"
#include "app/uploadwindow.h"
#include "core/peerchanges.h"
#include "core/savequeues.h"
#include "core/settings.h"
#include "pictures/camera.h"
#include "pictures/camerathread.h"
#include "pictures/copiesahead.h"
#include "pictures/httpcaptureserver.h"
#include "pictures/pictureworker.h"
#include "platform/background.h"
#include "platform/crashreport.h"
#include "platform/guithread.h"
#include "platform/httptransfers.h"
#include "platform/librarystart.h"
#include "platform/messageboxes.h"
#include "platform/modaldialogs.h"
#include "platform/notices.h"
#include "platform/quietdropdowns.h"
#include "platform/settingsstore.h"
#include "platform/failurefiles.h"
#include "platform/singleinstance.h"
#include "platform/toolkitwarm.h"
#include "platform/webview.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

// How long the program's end waits for the catalogue's saves when no close
// waited for them (an end on a signal: the session ends).
constexpr std::chrono::milliseconds end_wait_for_saves{5000};
// The same for the uploads still running: the report to the maker's server
// and the inventory tag come last.
constexpr std::chrono::milliseconds end_wait_for_uploads{10000};
// The same for the work still running off the GUI thread once its transfers
// were stopped (they stop within about a second).
constexpr std::chrono::milliseconds end_wait_for_workers{3000};
// The same for the camera thread once the held camera was ended on it.
constexpr std::chrono::milliseconds end_wait_for_camera_thread{2000};

// True until start-up has ended (GUI thread only).
bool starting_up = true;
// An end signal came while start-up still ran with the main window up
// (GUI thread only).
bool end_signal_during_start = false;

// About when the process started (static initialisation); the toolkit's own
// start comes after it.
const auto process_start = std::chrono::steady_clock::now();

// The starting window shows about half a second after the process started,
// but never sooner than 0.4 seconds into start-up, so that a quick start
// shows no window even when the toolkit was slow to start.
int starting_window_delay_ms()
{
    const auto since_start = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - process_start);
    return int(std::max<std::chrono::milliseconds::rep>(400, 500 - since_start.count()));
}

// SIGTERM and SIGINT (the session ending, a terminal's Ctrl+C), handled on
// the GUI thread. During start-up they end the program at once, as Cancel
// does, whatever request start-up waits for; afterwards they close the
// windows as the close box would, so the program ends normally.
// Closes every window, never inside a nested loop (a window destroyed under
// a running loop takes the program down): the open dialogs are ended first,
// as their close box would, and the windows close once the loops have
// unwound.
void close_program_windows()
{
    if (platform::nested_loops_open() > 0) {
        platform::end_modal_dialogs();
        static wxTimer* const again = [] {
            auto* timer = new wxTimer;   // lives as long as the program
            timer->Bind(wxEVT_TIMER, [](wxTimerEvent&) { close_program_windows(); });
            return timer;
        }();
        again->StartOnce(50);
        return;
    }
    // The main window waits for the seller's listing work within the end's
    // bound, saying so; the other windows close at once.
    for (wxWindow* w : wxTopLevelWindows) {
        if (auto* frame = dynamic_cast<mainframe*>(w))
            frame->end_on_signal(end_wait_for_uploads);
        else
            w->Close(true);
    }
}

// What start-up asks once an end signal came: answered as the close box
// would, never shown (GUI thread only).
struct questions_closed : wxModalDialogHook {
    int Enter(wxDialog*) override { return wxID_CANCEL; }
    void Exit(wxDialog*) override {}
};
std::unique_ptr<questions_closed> start_questions_closed;

bool main_window_shown()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (dynamic_cast<mainframe*>(w) && w->IsShown())
            return true;
    return false;
}

void on_end_signal(int)
{
    if (starting_up) {
        // Before the main window shows, the start ends at once, as Cancel
        // does, whatever request start-up waits for.
        if (!main_window_shown())
            end_failed_start();
        // The seller already sees the main window: start-up's last steps
        // end first (a question they ask, or asked, is closed as its close
        // box would),
        // then the windows close and the program ends normally; a start
        // the server refused meanwhile still ends as a failed start.
        end_signal_during_start = true;
        if (!start_questions_closed) {
            start_questions_closed = std::make_unique<questions_closed>();
            start_questions_closed->Register();
        }
        platform::end_modal_dialogs();
        return;
    }
    if (wxTheApp)
        wxTheApp->CallAfter(&close_program_windows);
}

// Brings the program's windows to the front, a dialog in view over its
// window (GUI thread).
void raise_program_windows()
{
    for (wxWindow* w : wxTopLevelWindows) {
        auto* top = dynamic_cast<wxTopLevelWindow*>(w);
        if (!top || !top->IsShown() || top->IsBeingDeleted())
            continue;
        if (top->IsIconized())
            top->Iconize(false);
        top->Raise();
    }
}

std::string settings_folder()
{
    const std::string file = platform::settings_file_path();
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

}

app::app() = default;

app::~app()
{
    // A start that failed never came to OnExit's end: what may still run is
    // left to the process's end.
    let_go(transfers, false);
    let_go(peer_changes, false);
    let_go(camera_jobs, false);
}

bool app::OnInit()
{
    // libcurl is opened as start-up begins, on its own thread; libvips once
    // the main window is on the screen (app_env::create_main_window).
    transfers = std::make_unique<platform::http_transfers>();
    platform::http_transfers::install(transfers.get());
    // Before anything reads or writes the settings: a second process of the
    // folder hands over to the first.
    instance = std::make_unique<platform::single_instance>(settings_folder());
    if (!instance->first()) {
        handed_over = true;
        if (!instance->ask_first_to_raise())
            platform::message_box("Partwright already running.", "Message", wxOK | wxCENTRE, platform::seller_window());
        return true;
    }
    // This process is the folder's one now: a settings write that a crash or
    // power cut cut short left a temporary file behind.
    platform::remove_unfinished_writes(platform::settings_file_path());
    instance->listen([] {
        if (wxAppConsole* running = wxAppConsole::GetInstance())
            running->CallAfter(&raise_program_windows);
    });

    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    std::srand(unsigned(std::time(nullptr)));
    if (!platform::debugger_attached())
        platform::install_crash_handler();
    wxInitAllImageHandlers();
    platform::quiet_closed_dropdowns();
    install_program_sinks();
    // The catalogue's saves belong to the program, which waits for them at
    // its end.
    saves = std::make_unique<save_queues>();
    save_queues::install(saves.get());
    // The changes at a peer outside an upload, which its end waits for too.
    peer_changes = std::make_unique<peer_change_list>();
    peer_change_list::install(peer_changes.get());
    // So are the upload copies made ahead; their store's start removes the
    // copies a killed program left behind.
    copies = std::make_unique<copies_ahead::store>();
    copies_ahead::store::install(copies.get());
    // The camera's jobs, whose thread the end stops.
    camera_jobs = std::make_unique<camera_thread>();
    camera_thread::install(camera_jobs.get());
    set_upload_gui(std::make_shared<window_upload_gui>());
    SetSignalHandler(SIGTERM, on_end_signal);
    SetSignalHandler(SIGINT, on_end_signal);

    // Start-up's requests run off the GUI thread, which meanwhile shows that
    // the program is starting and answers Cancel.
    starting_window starting(wxString::FromUTF8(connecting_text(get_server_url())), starting_window_delay_ms());
    app_env env;
    env.starting = &starting;
    // The toolkit's theme and fonts load while start-up waits for the
    // servers (the loop below runs this first), not as the main window is
    // built.
    CallAfter([] { platform::warm_toolkit(); });
    const bool started = run_beside_event_loop([&env] { return run_startup(env); });
    starting.close();
    starting_up = false;
    if (start_questions_closed) {
        start_questions_closed->Unregister();
        start_questions_closed.reset();
    }
    if (started && end_signal_during_start)
        CallAfter(&close_program_windows);
    // A failed start ends the process now: the web engine's libraries,
    // which the main window's first drawing may have begun to load (a
    // refused lister is told over the main window), are not cut off halfway.
    if (!started)
        platform::end_web_engine_warm_up();
    return started;
}

int app::OnRun()
{
    if (handed_over)
        return 0;
    const int code = wxApp::OnRun();
    // The main loop has ended: a worker still waiting for the GUI thread
    // is declined, never left waiting for a loop that will not run.
    platform::begin_application_end();
    // An upload that could not report its listing ends the program with -1.
    return last_exit_request() != 0 ? last_exit_request() : code;
}

int app::OnExit()
{
    // No request to come to the front is queued once the windows are gone.
    instance.reset();
    platform::begin_application_end();
    platform::end_web_engine_warm_up();
    // Edits of the seller's pictures that a closed page left running end
    // whole before the program does.
    picture_worker::wait_for_finishing();
    // The upload copies made ahead: none is begun now, those being made end,
    // and their files go (one an upload still sends goes with its upload).
    if (copies)
        copies->end();
    HttpCaptureServer::wait_for_closed_servers();
    // The camera's session ends with the program (its pages are gone), on
    // the camera thread, whose end waits for it within its bound.
    camera::release_held();
    let_go(camera_jobs, camera_jobs && camera_jobs->end(end_wait_for_camera_thread));
    // The uploads first (what one left undone is written down with the
    // saves'), then the saves, which an upload may still have asked for.
    finish_uploads_at_end(end_wait_for_uploads);
    // A close waited for the saves unless the seller chose to end without
    // them; an end on a signal waits a while. What did not reach the server
    // is kept for the last word.
    if (saves)
        finish_saves_before_end(*saves, end_wait_for_saves);
    // The seller's work the end cut off (a listing being prepared, work
    // whose outcome never came back) is written down.
    write_down_open_work();
    // Nothing still running off the GUI thread outlives the program's
    // statics: what waits on a peer stops, the rest ends within the bound.
    finish_background_work_at_end(end_wait_for_workers);
    // The program's last word: all that the end could not tell (the saves
    // and uploads left, the work it cut off, what failed in its last wait)
    // goes to the failure files at once.
    platform::write_down_untold_notices();
    // Work still running may still ask for a copy, queue a save, start a
    // change at a peer or send a request.
    const bool work_ended = platform::background_work_idle();
    // A save still running keeps its queue: left to the process's end.
    let_go(saves, work_ended && saves && saves->idle());
    let_go(copies, work_ended);
    let_go(peer_changes, work_ended && peer_changes && peer_changes->all().empty());
    // The transfers were stopped and waited for: the network threads end
    // once none is left.
    const bool transfers_ended = work_ended && transfers && transfers->wait_idle(std::chrono::milliseconds(0));
    if (transfers_ended)
        transfers->end();
    let_go(transfers, transfers_ended);
    return guarded_app::OnExit();
}

template <class T>
void app::let_go(std::unique_ptr<T>& value, bool unused)
{
    if (!value)
        return;
    if (unused) {
        T::install(nullptr);
        value.reset();
        return;
    }
    static_cast<void>(value.release());
}

void app::OnUnhandledException()
{
    platform::message_box(wxString::FromUTF8(platform::current_exception_text()), "Unhandled Exception",
                          wxOK | wxCENTRE, platform::seller_window());
    wxApp::OnUnhandledException();
}
