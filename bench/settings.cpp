// File > Settings: the time until the dialog shows (its body's first
// paint), and after that until the template preview has loaded. The floor
// is the same dialog built with empty panels in place of its two web views:
// the counter "ratio" (the dialog's median time to show / the floor's, the
// two opened alternately) is the figure to hold, at most 1.5; and
// "first_preview_after_ms" (the first opening in the process) and
// "preview_after_ms" (the median), at most 1000 ms after the dialog showed.
// As in the program, the main window warms the web engine once it is up
// (platform::warm_web_engine); what that costs the start-up is told too:
// "warm_stall_ms", the GUI thread's longest stall from the main window
// shown until a web view waits ready (against "idle_stall_ms", the longest
// while the window stands idle before), and "warm_ready_ms", that time;
// "ready_again_ms", from a dialog closed until the next view waits ready.
//
// The seller does not wait for the warm-up: BM_OpenSettingsAfterStartUp
// starts as the program does (the warm-up begun as start-up begins, with no
// main window yet, then given the main window once it shows). The program's
// start-up spends its server requests (status, sign-in) between the two;
// here the main window follows at once, the least head start a start-up
// gives the warm-up (the real start-up with its main window is more than
// this benchmark can build: bench_startup times that one). It
// opens the dialog in a fresh process half a second after
// its main window showed, closes it once the preview has loaded and at
// once opens it again (the web view made ready as the first closed not yet
// there). "startup_preview_after_ms" and "again_preview_after_ms", from the
// dialog shown until its preview loaded, are the figures to hold, at most
// 1000 ms each. It runs in a child process of its own (forked before this
// process starts the toolkit), so it must run before the others.
// Needs a display: run under xvfb-run.
#include "core/settings.h"
#include "platform/webview.h"
#include "settings/settingsdlg.h"

#include "median.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// What the main loop does: waits for an event (a few milliseconds at
// most), dispatches what is there, then the idle handlers. longest_stall
// (when given) gets the longest one dispatch took: the longest an event
// waited for the GUI thread.
void wait_and_pump(double* longest_stall = nullptr)
{
    auto timed = [&](auto&& step, double waits = 0) {
        const auto start = clock_type::now();
        step();
        if (longest_stall)
            *longest_stall = std::max(*longest_stall, seconds_since(start) - waits);
    };
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        timed([&] { loop->DispatchTimeout(5); }, 0.005);
        while (loop->Pending())
            timed([&] { loop->Dispatch(); });
    }
    timed([] { wxTheApp->ProcessPendingEvents(); });
    timed([] { wxTheApp->ProcessIdle(); });
}

// Pumps until condition holds; false after a minute.
template <class F>
bool pump_until(F condition, double* longest_stall = nullptr)
{
    const auto end = clock_type::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (clock_type::now() > end)
            return false;
        wait_and_pump(longest_stall);
    }
    return true;
}

// Whether the environment warms the web engine and waits for it before the
// first opening (false: the opening right after start-up does that itself).
bool warm_before_openings = true;
bool env_made = false;
std::string home;   // the settings folder, removed at the end

// The toolkit, a settings folder of its own and a main window.
struct dialog_env {
    std::unique_ptr<wxGUIEventLoop> loop;
    std::unique_ptr<wxEventLoopActivator> active;
    wxFrame* frame = nullptr;
    double idle_stall = 0;   // seconds
    double warm_stall = 0;
    double warm_ready = 0;

    dialog_env()
    {
        env_made = true;
        char folder[] = "/tmp/partwright-bench-XXXXXX";
        home = ::mkdtemp(folder);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(home, ec);
        });
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);

        static int argc = 1;
        static char name[] = "bench_settings";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        if (!wxEntryStart(argc, argv))
            std::abort();
        wxTheApp->CallOnInit();
        wxTheApp->SetExitOnFrameDelete(false);
        loop = std::make_unique<wxGUIEventLoop>();
        active = std::make_unique<wxEventLoopActivator>(loop.get());

        // As the program, the warm-up begins with start-up, before the
        // main window, and then goes with the main window.
        if (!warm_before_openings)
            platform::warm_web_engine(nullptr);
        frame = new wxFrame(nullptr, wxID_ANY, "Partwright", wxDefaultPosition, wxSize(1000, 700));
        frame->Show();
        if (!warm_before_openings)
            platform::warm_web_engine(frame);
        pump_until([this] { return frame->IsShownOnScreen(); });
        // The window standing idle, for the stalls' floor.
        const auto idle = clock_type::now();
        pump_until([&] { return seconds_since(idle) > 0.5; }, &idle_stall);
        if (!warm_before_openings)
            return;
        const auto warming = clock_type::now();
        platform::warm_web_engine(frame);
        pump_until([] { return platform::web_view_waiting(); }, &warm_stall);
        warm_ready = seconds_since(warming);
    }
};

dialog_env& env()
{
    static dialog_env* e = new dialog_env;
    return *e;
}

struct opening {
    double shown = 0;           // seconds until the dialog showed
    double preview_after = 0;   // seconds from then until the preview loaded (web views only)
};

// Opens the dialog as File > Settings does (without the modal loop, which
// the benchmark's own pumping stands for), waits for it to show and, with
// web views, for the preview to load; closes it.
opening open_dialog(bool web_views)
{
    settingsdlg::use_web_views = web_views;
    opening o;
    const auto started = clock_type::now();
    auto* dialog = new settingsdlg(env().frame);
    // The dialog's body painted: the dialog is on screen.
    bool painted = false;
    clock_type::time_point shown;
    dialog->FindWindow("settings body")->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        if (!painted)
            shown = clock_type::now();
        painted = true;
        event.Skip();
    });
    dialog->Show();
    pump_until([&] { return painted; });
    o.shown = std::chrono::duration<double>(shown - started).count();
    if (web_views) {
        // Loaded: the page at the preview's address, read whole.
        wxLogNull quiet;   // scripts run before a page is there fail
        pump_until([&] {
            wxString state;
            return dialog->preview && !dialog->preview->is_busy() &&
                   dialog->preview->current_url() == wxString::FromUTF8(dialog->preview_address) &&
                   dialog->preview->run_script("document.readyState", &state) && state == "complete";
        });
        o.preview_after = seconds_since(shown);
    }
    dialog->Destroy();
    wait_and_pump();
    return o;
}

// In a child process: the main window up, the web engine's warm-up begun as
// the program begins it, the dialog opened at once; then closed and opened
// again at once. Writes the two openings to `fd`.
void openings_after_start_up(int fd)
{
    warm_before_openings = false;
    env();
    const opening first = open_dialog(true);
    const opening again = open_dialog(true);
    const opening both[2] = {first, again};
    if (::write(fd, both, sizeof both) != ssize_t(sizeof both))
        std::_Exit(2);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    std::_Exit(0);
}

void BM_OpenSettingsAfterStartUp(benchmark::State& state)
{
    if (env_made) {
        state.SkipWithError("this process has started the toolkit: run this benchmark first");
        return;
    }
    std::vector<double> first_shown, first_after, again_shown, again_after;
    for (auto _ : state) {
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe_fds[0]);
            openings_after_start_up(pipe_fds[1]);
        }
        ::close(pipe_fds[1]);
        opening both[2];
        const bool read_both = ::read(pipe_fds[0], both, sizeof both) == ssize_t(sizeof both);
        ::close(pipe_fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!read_both || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the process of the openings after start-up failed");
            return;
        }
        first_shown.push_back(both[0].shown);
        first_after.push_back(both[0].preview_after);
        again_shown.push_back(both[1].shown);
        again_after.push_back(both[1].preview_after);
        state.SetIterationTime(both[0].shown + both[0].preview_after);
    }
    state.counters["startup_shown_ms"] = 1000 * median(first_shown);
    state.counters["startup_preview_after_ms"] = 1000 * median(first_after);
    state.counters["again_shown_ms"] = 1000 * median(again_shown);
    state.counters["again_preview_after_ms"] = 1000 * median(again_after);
    state.counters["worst_preview_after_ms"] =
        1000 * std::max(*std::max_element(first_after.begin(), first_after.end()),
                        *std::max_element(again_after.begin(), again_after.end()));
}
BENCHMARK(BM_OpenSettingsAfterStartUp)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The dialog and its floor opened alternately, which goes first alternating.
void BM_OpenSettings(benchmark::State& state)
{
    env();
    // The toolkit's own first-time costs (fonts, themes) land on neither.
    open_dialog(false);
    std::vector<double> shown, floor, preview_after, ready_again;
    opening first;
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        if (!odd)
            floor.push_back(open_dialog(false).shown);
        const opening o = open_dialog(true);
        if (shown.empty())
            first = o;
        shown.push_back(o.shown);
        preview_after.push_back(o.preview_after);
        // A seller opens the dialog again a while later: by then the web
        // view made ready as this one closed waits (and the floor's
        // opening does not share the machine with its web process).
        const auto closed = clock_type::now();
        pump_until([] { return platform::web_view_waiting(); });
        ready_again.push_back(seconds_since(closed));
        if (odd)
            floor.push_back(open_dialog(false).shown);
        state.SetIterationTime(o.shown);
    }
    if (shown.empty())
        return;
    state.counters["first_shown_ms"] = 1000 * first.shown;
    state.counters["first_preview_after_ms"] = 1000 * first.preview_after;
    state.counters["shown_ms"] = 1000 * median(shown);
    state.counters["preview_after_ms"] = 1000 * median(preview_after);
    state.counters["floor_ms"] = 1000 * median(floor);
    state.counters["ratio"] = median(shown) / std::max(median(floor), 1e-9);
    state.counters["idle_stall_ms"] = 1000 * env().idle_stall;
    state.counters["warm_stall_ms"] = 1000 * env().warm_stall;
    state.counters["warm_ready_ms"] = 1000 * env().warm_ready;
    state.counters["ready_again_ms"] = 1000 * median(ready_again);
}
BENCHMARK(BM_OpenSettings)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}
