// The parts page with 2,000 templates whose pictures are in the images
// folder: its first opening, every picture decoded (BM_OpenPartsPageFirstTime,
// runs first), opening it until every thumbnail is in place (the figure to
// hold: under 80 ms; the counter of_bound is the mean time over that bound,
// measured in the same run), and refilling it as the user types a search
// word (under 50 ms). Needs a display: run under xvfb-run.
#include "controls/icongrid.h"
#include "app/mainframe.h"
#include "app/thumbnailloader.h"

#include "core/cataloguestores.h"
#include "core/partpictures.h"
#include "core/settings.h"
#include "platform/knownfolders.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const int template_count = 2000;

// What the main loop does between waits for events.
void pump()
{
    for (int round = 0; round < 3; ++round) {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            while (loop->Pending())
                loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

// Waits as the main loop does (for an event, at most a few milliseconds).
void wait_and_pump()
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->DispatchTimeout(5);
    pump();
}

// The toolkit, a settings folder of its own, the catalogue and its pictures,
// and a main window; made once for every benchmark.
struct page_env {
    std::unique_ptr<wxGUIEventLoop> loop;
    std::unique_ptr<wxEventLoopActivator> active;
    mainframe* frame = nullptr;

    page_env()
    {
        char folder[] = "/tmp/partwright-bench-XXXXXX";
        const std::string home = ::mkdtemp(folder);
        // The pictures (some 25 MB) go when the benchmark ends.
        static std::string made;
        made = home;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        ::setenv("XDG_PICTURES_DIR", (home + "/Pictures").c_str(), 1);

        static int argc = 1;
        static char name[] = "bench_partspage";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        if (!wxEntryStart(argc, argv))
            std::abort();
        wxTheApp->CallOnInit();
        wxTheApp->SetExitOnFrameDelete(false);
        loop = std::make_unique<wxGUIEventLoop>();
        active = std::make_unique<wxEventLoopActivator>(loop.get());
        wxImage::AddHandler(new wxBMPHandler);

        // Nothing listens there: the window's own downloads fail at once.
        write_registry_string("http://127.0.0.1:9", "Server URL");
        fill_catalogue();

        frame = new mainframe;
        model m;
        m.make = "Honda";
        m.ranges.push_back({"CBR600RR", "", 2007, 2012});
        listing_session session = frame->current_session();
        session.set_current_model(m);
        frame->set_session(std::move(session));
        frame->Show();
        pump();
    }

    static void fill_catalogue()
    {
        static const char* groups[] = {"Body",   "Brakes", "Electrical", "Engine",  "Exhaust", "Suspension",
                                       "Wheels", "Fuel",   "Cooling",    "Controls", "Lighting", "Frame"};
        static const char* words[] = {"Front", "Rear", "Left", "Right", "Upper", "Lower", "Inner", "Outer"};
        static const char* things[] = {"Bumper", "Caliper", "Fender", "Handle", "Mirror", "Rotor", "Tank", "Cover"};
        const std::string folder = platform::images_folder();
        platform::create_folders(folder);
        auto parts = part_store().locked();
        parts->list.clear();
        for (int i = 0; i < template_count; ++i) {
            part p;
            p.title = wxString::Format("%s %s %s %d", words[i % 8], words[(i / 8) % 8], things[(i / 64) % 8], i);
            p.keywords = wxString::Format("%s part%d", things[i % 8], i);
            p.group = groups[i % 12];
            p.builtin = true;
            p.image = wxString::Format("parts/p%d.bmp", i);
            wxImage picture(64, 64);
            picture.SetRGB(wxRect(0, 0, 64, 64), i % 256, (i * 7) % 256, (i * 13) % 256);
            picture.SaveFile(p.image_file(), wxBITMAP_TYPE_BMP);
            parts->list.push_back(std::move(p));
        }
    }

    icon_grid* list() const { return dynamic_cast<icon_grid*>(frame->FindWindow("listCtrl")); }

    bool all_thumbnails_in() const
    {
        icon_grid* l = list();
        for (long row = l->GetItemCount() - 1; row >= 0; --row)
            if (l->GetItemImage(row) <= 0)
                return false;
        return true;
    }
};

page_env& env()
{
    static page_env* e = new page_env;
    return *e;
}

// The first opening in a run of the program: no thumbnail kept yet, every
// picture file decoded. The figure to hold: 250 ms, or twice a later
// opening (thumbnails kept) measured in the same run, whichever is larger;
// the counter of_bound is the mean first opening over that bound.
void BM_OpenPartsPageFirstTime(benchmark::State& state)
{
    page_env& e = env();
    const auto open = [&] {
        const auto started = std::chrono::steady_clock::now();
        e.frame->show_parts();
        while (!e.all_thumbnails_in())
            wait_and_pump();
        pump();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    double first = 0, later = 0;
    static bool very_first = true;   // the run's first opening of the page
    static double very_first_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        thumbnail_bitmaps::program().clear();
        state.ResumeTiming();
        const double seconds = open();
        first += seconds;
        state.PauseTiming();
        // The program's very first opening also pays what the toolkit does
        // once (this benchmark runs first).
        if (very_first)
            very_first_seconds = seconds;
        very_first = false;
        later += open();
        state.ResumeTiming();
    }
    if (state.iterations() > 0) {
        const double n = double(state.iterations());
        state.counters["first_ms"] = 1000 * first / n;
        state.counters["later_ms"] = 1000 * later / n;
        state.counters["of_bound"] = first / n / std::max(0.250, 2 * later / n);
        state.counters["very_first_ms"] = 1000 * very_first_seconds;
    }
}
BENCHMARK(BM_OpenPartsPageFirstTime)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Opening the page: built, laid out and every thumbnail in place.
void BM_OpenPartsPageWithThumbnails(benchmark::State& state)
{
    const double bound_seconds = 0.080;
    page_env& e = env();
    double total = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        e.frame->show_parts();
        while (!e.all_thumbnails_in())
            wait_and_pump();
        pump();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    state.counters["rows"] = e.list()->GetItemCount();
    if (state.iterations() > 0)
        state.counters["of_bound"] = total / double(state.iterations()) / bound_seconds;
}
BENCHMARK(BM_OpenPartsPageWithThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Building the page alone (placeholders; the thumbnails follow).
void BM_OpenPartsPageBuildOnly(benchmark::State& state)
{
    page_env& e = env();
    for (auto _ : state) {
        e.frame->show_parts();
        pump();
        state.PauseTiming();
        while (!e.all_thumbnails_in())
            wait_and_pump();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPartsPageBuildOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// One keystroke in the search box: the list refilled and laid out. The
// worst cases alternate: from every template to a few, and back.
void BM_RefilterOnTyping(benchmark::State& state)
{
    page_env& e = env();
    e.frame->show_parts();
    while (!e.all_thumbnails_in())
        wait_and_pump();
    auto* search = dynamic_cast<wxTextCtrl*>(e.frame->FindWindow("search"));
    const wxString texts[] = {"f", "", "front lef", "", "rotor", ""};
    std::size_t n = 0;
    for (auto _ : state) {
        search->SetValue(texts[n++ % 6]);
        pump();
    }
    state.counters["rows_last"] = e.list()->GetItemCount();
}
BENCHMARK(BM_RefilterOnTyping)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}
