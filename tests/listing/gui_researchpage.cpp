// The price research on the listing page: "More Results", what a run's
// failures tell the seller, and the page through an outage of the servers.
#include "core/settings.h"
#include "core/money.h"
#include "editors/fitment.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/offlinelistingpage.h"
#include "listing/researchpanel.h"
#include "listing/researchrun.h"
#include "settings/historyrecords.h"
#include "platform/background.h"
#include "platform/outages.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using testing_support::pump_events;
using testing_support::wait_until;

namespace {

searchresult offer_of(const std::string& id, money price)
{
    searchresult r;
    r.item_id = id;
    r.title = "Part " + id;
    r.price = price;
    return r;
}

// eBay behind the page's research: offers by search text (a text named in
// failing throws), one sold page for every path; what was searched is kept.
struct scripted_ebay {
    std::shared_ptr<std::mutex> m = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<std::string>> searched = std::make_shared<std::vector<std::string>>();
    std::string failing;
    std::string sold_page = "<html><body><div class=\"srp-save-null-search\"><h3>No exact matches found</h3></div></body></html>";

    research_services services() const
    {
        research_services s;
        s.active_search = [m = m, searched = searched, failing = failing](const std::string& text, money, money,
                                                                          bool) {
            std::lock_guard lock(*m);
            searched->push_back(text);
            if (text == failing)
                throw std::runtime_error("The eBay access token has expired.");
            return std::vector<searchresult>{offer_of("1", 30_usd), offer_of("2", 50_usd)};
        };
        s.sold.fetch = [page = sold_page](const std::string&) { return page; };
        return s;
    }
    std::vector<std::string> texts() const
    {
        std::lock_guard lock(*m);
        return *searched;
    }
};

struct research_page {
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "research", wxDefaultPosition, wxSize(1280, 800));
    listing_page* page = nullptr;

    research_page(const scripted_ebay& ebay, const std::string& equation, bool first_research = false)
    {
        listing_page_services s = offline_listing_services();
        s.research = [ebay] { return ebay.services(); };
        s.first_research = first_research;
        listing_session session = honda_caliper_session();
        session.vehicle.keywords = "Honda CBR600RR";
        session.chosen_part->equation = wxString::FromUTF8(equation);
        session.condition.condition = "Used";
        page = new listing_page(frame, session, "Honda Front Brake Caliper", "", s);
        frame->Show();
        pump_events();
    }
    ~research_page()
    {
        frame->Destroy();
        pump_events();
    }
    wxString header(research_kind kind) const { return page->research()->header(kind)->GetLabel(); }
};

}

TEST(ResearchPage, MoreResultsSearchesTheModelsKeywordsAndThePartsTitle)
{
    scripted_ebay ebay;
    research_page p(ebay, "avg");
    p.page->search_box()->ChangeValue("caliper");
    p.page->on_more_results();
    EXPECT_EQ(p.page->search_box()->GetValue(), "Honda CBR600RR Front Brake Caliper");
    ASSERT_TRUE(wait_until([&] { return p.header(research_kind::active) == "Active (2)"; }));
    EXPECT_EQ(ebay.texts(), (std::vector<std::string>{"Honda CBR600RR Front Brake Caliper"}));

    // The words are in the box already: nothing happens.
    const int runs = p.page->research_runs();
    p.page->on_more_results();
    EXPECT_EQ(p.page->research_runs(), runs);
}

// "Try again" from the history: the restored prices stand against the
// page's first run; a search the seller starts proposes prices again.
TEST(ResearchPage, RestoredPricesStandOnlyAgainstThePagesFirstRun)
{
    scripted_ebay ebay;
    research_page p(ebay, "avg", true);
    history_listing record;
    record.fields.by_name[listing_fields::bin_price.name] = kept_value(7700);
    p.page->form()->restore(record);   // before the first run's outcome can arrive
    ASSERT_EQ(p.page->form()->price_box()->GetValue(), "77.00");
    ASSERT_TRUE(wait_until([&] { return p.header(research_kind::active) == "Active (2)"; }));
    EXPECT_EQ(p.page->form()->price_box()->GetValue(), "77.00");

    p.page->research()->header(research_kind::active)->SetLabel("");
    p.page->search_prices();
    ASSERT_TRUE(wait_until([&] { return p.header(research_kind::active) == "Active (2)"; }));
    EXPECT_NE(p.page->form()->price_box()->GetValue(), "77.00");
    EXPECT_TRUE(p.page->form()->price_box()->GetValue().StartsWith("40.")) << p.page->form()->price_box()->GetValue();
}

// A bound box that holds no amount starts no run and says so.
TEST(ResearchPage, ABoundThatIsNoAmountStartsNoRun)
{
    scripted_ebay ebay;
    research_page p(ebay, "avg");
    p.page->max_price_box()->ChangeValue("1 500");
    p.page->search_prices();
    pump_events();
    EXPECT_EQ(p.page->research_runs(), 0);
    EXPECT_EQ(p.notices.texts(), (std::vector<std::string>{"\"$ max\" is invalid."}));
    p.page->max_price_box()->ChangeValue("1,500");
    p.page->search_prices();
    EXPECT_EQ(p.page->research_runs(), 1);
}

// The searches' failures come in one message, also when the price equation
// fails as well: that message says both, never a second box beside it; a
// sold-listings page that cannot be read is told, and the Sold header says
// so instead of counting nothing sold.
TEST(ResearchPage, FailuresAreToldInOneMessageWhateverThePriceStepDoes)
{
    const std::string unknown_page = "<html><body><div class=\"srp-grid\"><article>$40.00</article></div></body></html>";
    {
        scripted_ebay ebay;
        ebay.failing = "brake";
        ebay.sold_page = unknown_page;
        research_page p(ebay, "nosuchname");
        p.page->or_box()->ChangeValue("brake");
        p.page->search_prices();
        ASSERT_TRUE(wait_until([&] { return !p.notices.texts().empty(); }));
        ASSERT_TRUE(testing_support::wait_for_background_outcomes());
        pump_events();
        const std::vector<platform::notice> told = p.notices.notices();
        ASSERT_EQ(told.size(), 1u) << testing::PrintToString(p.notices.texts());
        EXPECT_EQ(told[0].caption, "Partwright");
        EXPECT_EQ(told[0].text.rfind("Search failed: The eBay access token has expired.\n"
                                     "eBay's sold-listings page could not be read.\n\n",
                                     0),
                  0u)
            << told[0].text;
        EXPECT_NE(told[0].text.find("nosuchname"), std::string::npos) << told[0].text;
    }
    {
        scripted_ebay ebay;
        ebay.sold_page = unknown_page;
        research_page p(ebay, "avg");
        p.page->search_prices();
        ASSERT_TRUE(wait_until([&] { return p.header(research_kind::active) == "Active (2)"; }));
        EXPECT_EQ(p.header(research_kind::sold), "Sold: eBay's sold-listings page could not be read");
        EXPECT_EQ(p.notices.texts(), (std::vector<std::string>{"Search failed: eBay's sold-listings page could not be read."}));
    }
}

// The servers stop between two listing pages: the current offers come from
// the memo with their thumbnails, which cannot be fetched, the sold listings
// cannot be searched and the seller's own stock number cannot be had. One
// message for each server names it and what was not done; the thumbnails keep their
// "No picture" frames without a word. The servers' next answer ends the
// outage: the next failure is told again.
TEST(ResearchPage, AnOutageShowsAtMostOneMessage)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
    write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
    write_registry_dword("Incremental Inventory", 1);   // own stock numbers, from the maker's server
    platform::forget_outages();
    set_ebay_access_token("demo-token");
    write_registry_dword("eBay Access Token Expires At", 2000000000);
    searchcache.locked()->clear();
    listing_page_services services = default_listing_page_services();
    services.capture_server = false;
    services.cameras = false;
    listing_session session;
    session.vehicle.make = "Honda";
    session.vehicle.keywords = "Honda CBR600RR";
    session.chosen_part.emplace();
    session.chosen_part->title = "Front Brake Caliper";
    session.chosen_part->equation = "avg";
    session.condition.condition = "Used";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "outage", wxDefaultPosition, wxSize(1280, 800));
    frame->Show();

    // With the servers up: both lists and their thumbnails.
    auto* page = new listing_page(frame, session, "Honda Front Brake Caliper", "", services);
    ASSERT_TRUE(wait_until([&] { return page->research()->thumbnails_shown() > 20; }));
    const wxString active = page->research()->header(research_kind::active)->GetLabel();
    page->Destroy();
    pump_events();

    standin.server().stop();
    testing_support::notice_recorder notices;
    testing_support::box_recorder boxes;
    page = new listing_page(frame, session, "Honda Front Brake Caliper", "", services);
    research_panel* panel = page->research();
    wxListCtrl* list = panel->list(research_kind::active);
    int pictures = 0;
    ASSERT_TRUE(wait_until(
        [&] {
            if (panel->header(research_kind::active)->GetLabel() != active)
                return false;
            pictures = 0;
            for (long i = 0; i < list->GetItemCount(); ++i)
                pictures += panel->row(list, i) && !panel->row(list, i)->thumbnail.empty();
            return pictures > 0 && panel->thumbnails_missing() == pictures && !notices.texts().empty();
        },
        15000))
        << panel->thumbnails_missing() << " of " << pictures;
    pump_events();
    EXPECT_EQ(panel->thumbnails_shown(), 0);
    // The stock number's request has ended as well, and what it told is in.
    ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
    pump_events();
    const std::vector<std::string> told = notices.texts();
    // One stand-in plays both servers here: one message for each of them.
    EXPECT_TRUE(boxes.boxes.empty()) << testing::PrintToString(boxes.boxes);
    ASSERT_EQ(told.size(), 2u) << testing::PrintToString(told);
    const std::string at = " at 127.0.0.1:" + std::to_string(standin.port()) + " cannot be reached: ";
    EXPECT_EQ(std::count_if(told.begin(), told.end(), [&](const std::string& t) { return t.rfind("eBay" + at, 0) == 0; }),
              1)
        << testing::PrintToString(told);
    EXPECT_EQ(std::count_if(told.begin(), told.end(),
                            [&](const std::string& t) { return t.rfind("The maker's server" + at, 0) == 0; }),
              1)
        << testing::PrintToString(told);
    frame->Destroy();
    pump_events();
    searchcache.locked()->clear();
}

// The fitment lookup of a part with an MPN fails in an outage of the maker's
// server: the outage's one notice says so, the lookup adds no box of its own
// (neither the first nor the one after the seller changes the MPN) and the
// page stays usable.
TEST(ResearchPage, AFitmentLookupInAnOutageAddsNoMessage)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
    write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
    platform::forget_outages();
    reset_fitment_for_tests();
    set_ebay_access_token("demo-token");
    write_registry_dword("eBay Access Token Expires At", 2000000000);
    listing_page_services services = default_listing_page_services();
    services.capture_server = false;
    services.cameras = false;
    services.first_research = false;
    std::atomic<int> lookups{0}, unreachable{0};
    services.lookup_fitment = [&lookups, &unreachable, lookup = services.lookup_fitment](const std::set<wxString>& numbers) {
        ++lookups;
        try {
            return lookup(numbers);
        } catch (const platform::unreachable_error&) {
            ++unreachable;
            throw;
        }
    };
    listing_session session;
    session.vehicle.make = "Honda";
    session.chosen_part.emplace();
    session.chosen_part->title = "Front Brake Caliper";
    session.chosen_part->group = "Motorcycle";   // a group the fitment lookup serves
    session.chosen_part->equation = "avg";
    session.specifics["Manufacturer Part Number"] = "45150-MEE-003";
    session.condition.condition = "Used";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "outage", wxDefaultPosition, wxSize(1280, 800));
    frame->Show();

    standin.server().stop();
    testing_support::notice_recorder notices;
    testing_support::box_recorder boxes;
    auto* page = new listing_page(frame, session, "Honda Front Brake Caliper", "", services);
    listing_form_panel* form = page->form();
    ASSERT_NE(form->fits_button(), nullptr);
    ASSERT_TRUE(wait_until([&] { return unreachable.load() == 1 && platform::background_work_idle(); }));
    pump_events();
    form->mpn_box()->SetValue("45150-MEE-004");
    ASSERT_TRUE(wait_until([&] { return unreachable.load() == 2 && platform::background_work_idle(); }));
    pump_events();

    EXPECT_EQ(lookups.load(), 2);
    const std::vector<std::string> told = notices.texts();
    EXPECT_EQ(told.size() + boxes.boxes.size(), 1u) << (boxes.boxes.empty() ? "" : boxes.boxes.front());
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told[0].find(" at 127.0.0.1:" + std::to_string(standin.port()) + " cannot be reached: "), std::string::npos)
        << told[0];
    EXPECT_EQ(form->fits_button()->GetLabel(), "Fits: ?");   // not known, which is not none
    EXPECT_TRUE(form->fits_button()->IsEnabled());
    EXPECT_TRUE(form->mpn_box()->IsEditable());
    frame->Destroy();
    pump_events();
}

// A sold page in eBay's current layout fills the Sold list with its prices,
// thousands included; shipping that names no cost shows as calculated.
TEST(ResearchPage, TodaysSoldPageFillsTheSoldList)
{
    scripted_ebay ebay;
    ebay.sold_page = testing_support::read_file(std::string(PARTWRIGHT_TEST_DATA_DIR) + "/listing/soldpage-cards.html");
    research_page p(ebay, "avg");
    p.page->search_prices();
    ASSERT_TRUE(wait_until([&] { return p.header(research_kind::sold) == "Sold (5)"; }));
    wxListCtrl* sold = p.page->research()->list(research_kind::sold);
    std::vector<wxString> labels;
    for (long i = 1; i < sold->GetItemCount(); ++i)
        labels.push_back(sold->GetItemText(i));
    EXPECT_EQ(labels, (std::vector<wxString>{"$1840.00\n+$1020.00 shipping", "$2050.00\nFree shipping",
                                             "$1249.99\n+$12.35 shipping", "$88.00\nCalculated shipping",
                                             "$0.99\nCalculated shipping"}));
    EXPECT_EQ(static_cast<long>(sold->GetItemData(3)), 126234);   // price and shipping, every cent
    EXPECT_TRUE(p.notices.texts().empty());
}
