// The research lists on screen, filled by a research run on the demo back
// end: headers, rows, item data, thumbnails by generation, tooltips.
#include "listing/researchlists.h"
#include "listing/researchpanel.h"
#include "listing/researchrun.h"
#include "listing/verificationpage.h"

#include "core/money.h"
#include "core/moneytext.h"
#include "core/settings.h"
#include "listing/researchtest.h"
#include "platform/outages.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using testing_support::pump_events;
using testing_support::wait_until;

namespace {

struct research_env {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::notice_recorder notices;
    wxFrame* frame = nullptr;
    research_panel* panel = nullptr;
    // Every thumbnail download holds a copy until it has ended and its call
    // on the GUI thread has run.
    std::shared_ptr<int> downloads = std::make_shared<int>();

    research_env()
    {
        write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
        set_ebay_access_token("demo-token");
        searchcache.locked()->clear();
        frame = new wxFrame(nullptr, wxID_ANY, "research", wxDefaultPosition, wxSize(1000, 700));
        panel = new research_panel(frame);
        frame->Show();
        pump_events();
    }
    ~research_env()
    {
        frame->Destroy();
        pump_events();
        // Downloads still under way end before the stand-in stops.
        EXPECT_TRUE(downloads_ended());
        searchcache.locked()->clear();
    }
    // The panel's wanted(), tracked.
    std::function<bool()> tracked(std::function<bool()> wanted)
    {
        return [token = downloads, wanted] { return wanted(); };
    }
    bool downloads_ended() { return wait_until([this] { return downloads.use_count() == 1; }); }
};

void post_to_gui(std::function<void()> call)
{
    wxTheApp->CallAfter(std::move(call));
}

const char* const words = "Honda CBR600RR Front Brake Caliper";

}

TEST(ResearchPanel, ARunFillsBothListsAndProposesAPrice)
{
    research_env env;
    research_runner runner(post_to_gui);
    prepared_research p = prepare_research({words, "", "", ""}, "Used", "IF(n > 5, med, avg)", 6,
                                           research_order(research_kind::active), research_order(research_kind::sold));
    std::optional<research_outcome> got;
    const std::uint64_t gen = runner.start(p.request, ebay_research_services(), nullptr, {}, [] { return true; },
                                           [&](research_outcome o) { got = std::move(o); });
    ASSERT_TRUE(wait_until([&] { return got.has_value(); }));
    EXPECT_TRUE(got->failures.empty());
    EXPECT_EQ(got->prices.price.substr(got->prices.price.size() - 3), ".96");   // July
    env.panel->show_results(got->active, got->sold, words, false, env.tracked(runner.still_current(gen)));

    wxListCtrl* active = env.panel->list(research_kind::active);
    wxListCtrl* sold = env.panel->list(research_kind::sold);
    EXPECT_EQ(env.panel->header(research_kind::active)->GetLabel(), "Active (32)");
    EXPECT_EQ(env.panel->header(research_kind::sold)->GetLabel(), "Sold (60)");
    ASSERT_EQ(active->GetItemCount(), 33);
    ASSERT_EQ(sold->GetItemCount(), 41);
    EXPECT_EQ(active->GetItemData(0), 0);
    EXPECT_EQ(env.panel->row(active, 0)->label, "");
    EXPECT_TRUE(wxString(active->GetItemText(0)).Trim().empty());   // the tile shows no text
    const research_row* first = env.panel->row(active, 1);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->seller.empty());
    EXPECT_EQ(static_cast<long>(active->GetItemData(1)), static_cast<long>(first->total.cents()));
    EXPECT_EQ(active->GetItemText(1), wxString::FromUTF8(first->label));
    EXPECT_EQ(env.panel->row(sold, 41), nullptr);

    // The thumbnails of the stand-in arrive.
    EXPECT_TRUE(wait_until([&] { return env.panel->thumbnails_shown() > 40; })) << env.panel->thumbnails_shown();

    // The tooltip of a row: its date in brackets (empty here) and its title.
    wxRect rect;
    ASSERT_TRUE(active->GetItemRect(1, rect));
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    motion.SetEventObject(active);
    active->GetEventHandler()->ProcessEvent(motion);
    EXPECT_EQ(active->GetToolTipText(), wxString::FromUTF8("[] " + first->title));
    EXPECT_TRUE(env.notices.texts().empty());
}

// An outage the run began and another search's failure are one word: the
// outage's notice is not told as the run ends, but with the failures.
TEST(ResearchPanel, AnOutageTheRunBeganIsToldWithItsFailuresInOneWord)
{
    research_env env;
    platform::forget_outages();
    research_runner runner(post_to_gui);
    prepared_research p = prepare_research({words, "", "", ""}, "Used", "avg", 6, research_order(research_kind::active),
                                           research_order(research_kind::sold));
    research_services services;
    services.active_search = [](const std::string&, money, money, bool) -> std::vector<searchresult> {
        const bool began = platform::server_unreachable("eBay", "127.0.0.1:9", "the active listings were not searched",
                                                        "It is out of service.");
        throw platform::unreachable_error(
            platform::outage_text("eBay", "127.0.0.1:9", "the active listings were not searched", ""), {}, began);
    };
    services.sold.fetch = [](const std::string&) -> std::string {
        throw std::runtime_error("The sold listings did not come.");
    };
    std::optional<research_outcome> got;
    runner.start(p.request, services, nullptr, {}, [] { return true; }, [&](research_outcome o) { got = std::move(o); });
    ASSERT_TRUE(wait_until([&] { return got.has_value(); }));
    ASSERT_TRUE(testing_support::wait_for_background_outcomes());
    pump_events();
    EXPECT_TRUE(env.notices.texts().empty()) << env.notices.texts().front();
    const std::string said = research_words(*got);
    EXPECT_EQ(said.rfind("eBay at 127.0.0.1:9 cannot be reached: the active listings were not searched.", 0), 0u) << said;
    EXPECT_NE(said.find("Search failed: The sold listings did not come."), std::string::npos) << said;
    platform::forget_outages();
}

TEST(ResearchPanel, LateThumbnailsAreDropped)
{
    research_env env;
    research_runner runner(post_to_gui);
    research_request request;
    request.search_text = words;
    request.equation = "avg";
    research_outcome o =
        testing_support::off_gui_thread([&request] { return run_research(request, ebay_research_services(), {}); });

    // A newer run started before the pictures came: none is put in.
    const std::uint64_t gen = runner.start(request, ebay_research_services(), nullptr, {}, [] { return false; },
                                           [](research_outcome) {});
    env.panel->show_results(o.active, o.sold, words, false, env.tracked(runner.still_current(gen)));
    runner.give_up();
    ASSERT_TRUE(env.downloads_ended());
    EXPECT_EQ(env.panel->thumbnails_shown(), 0);

    // The panel goes while its pictures are on their way.
    env.panel->show_results(o.active, o.sold, words, true, env.tracked([] { return true; }));
    EXPECT_EQ(env.panel->list(research_kind::sold)->GetItemText(1).BeforeFirst('\n'),
              wxString::FromUTF8("$" + money_shown(o.sold[0].price) + " " + o.sold[0].title));
    wxWeakRef<research_panel> gone(env.panel);
    env.panel->Destroy();
    env.panel = nullptr;
    ASSERT_TRUE(env.downloads_ended());
    EXPECT_FALSE(gone);
}

TEST(ResearchPanel, VerificationPageInAWebView)
{
    research_env env;
    // eBay asks once; the page in the web view then holds the results.
    const std::string path = sold_search_path(words, {}, {}, true);
    env.standin.server().script("GET", "/sch/i.html",
                                {200, "<html><body><p>Please verify yourself</p></body></html>", "text/html", {}, 1});
    research_runner runner(post_to_gui);
    prepared_research p = prepare_research({words, "", "", ""}, "Used", "avg", 2, 0, 1);
    std::vector<std::string> asked;
    bool frame_disabled = false;
    auto verify = [&](const std::string& at) {
        asked.push_back(at);
        wxTheApp->CallAfter([&] { frame_disabled = !env.frame->IsEnabled(); });
        return show_verification_page(env.frame, at, 0);
    };
    std::optional<research_outcome> got;
    runner.start(p.request, ebay_research_services(), verify, {}, [] { return true; },
                 [&](research_outcome o) { got = std::move(o); });
    ASSERT_TRUE(wait_until([&] { return got.has_value(); }));
    EXPECT_EQ(asked, (std::vector<std::string>{path}));
    EXPECT_TRUE(frame_disabled);
    EXPECT_TRUE(env.frame->IsEnabled());
    EXPECT_EQ(got->sold.size(), 60u);
    EXPECT_TRUE(got->failures.empty());
}

// In the icon view every row is its picture with the label right below it:
// rows are no taller than a picture and two lines of text, all equally tall
// (the tile too), so that the columns line up. A result without a picture
// shows a grey "No picture" frame, not white on the list's white.
TEST(ResearchPanel, LabelsSitUnderTheirPicturesAndRowsLineUp)
{
    research_env env;
    env.frame->SetSize(0, 0, 1000, 450);
    std::vector<searchresult> results;
    for (int i = 0; i < 12; ++i)
        results.push_back(research_test::offer(std::to_string(i), money::from_cents(1000 + 100 * i),
                                                     money::from_cents(100 * (i % 3)), "Thing " + std::to_string(i)));
    for (bool titles : {false, true}) {
        env.panel->show_results(results, results, words, titles, [] { return true; });
        env.frame->Layout();
        pump_events();
        wxListCtrl* list = env.panel->list(research_kind::active);
        EXPECT_EQ(env.panel->row(list, 0)->label, "");
        const int most = research_picture_height + 8 + 2 * list->GetCharHeight() + 16;
        wxRect first;
        ASSERT_TRUE(list->GetItemRect(0, first));
        for (long i = 0; i < list->GetItemCount(); ++i) {
            wxRect rect;
            ASSERT_TRUE(list->GetItemRect(i, rect));
            EXPECT_LE(rect.height, most) << i;
            EXPECT_EQ(rect.height, first.height) << i;
            EXPECT_GE(rect.width, research_picture_width) << i;
        }
    }

    wxImageList* images = env.panel->list(research_kind::active)->GetImageList(wxIMAGE_LIST_NORMAL);
    ASSERT_NE(images, nullptr);
    const wxImage missing = images->GetBitmap(0).ConvertToImage();
    ASSERT_EQ(missing.GetWidth(), research_picture_width);
    int white = 0;
    for (int y = 0; y < missing.GetHeight(); ++y)
        for (int x = 0; x < missing.GetWidth(); ++x)
            if (missing.GetRed(x, y) == 255 && missing.GetGreen(x, y) == 255 && missing.GetBlue(x, y) == 255)
                ++white;
    EXPECT_LT(white, missing.GetWidth() * missing.GetHeight() / 10);
    if (const char* path = std::getenv("PARTWRIGHT_SCREENSHOT")) {
        ASSERT_TRUE(testing_support::wait_for_drawn_frames(env.frame, 30));   // to the end of GTK's transitions
        EXPECT_EQ(std::system((std::string("import -window root '") + path + "'").c_str()), 0);
    }
}
