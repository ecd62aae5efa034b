// The price research's presses in an outage of eBay: the listing page's
// search, pressed as the seller presses it, is told in one word, a box when
// the outage begins with it, one line when a press before told it, never
// none; a refusal or an answer that cannot be read is one word too, never a
// second box beside it (the price step failing for want of offers included).
#include "app/pressmatrix.h"
#include "core/settings.h"
#include "ebay/search.h"
#include "listing/listingpage.h"
#include "listing/offlinelistingpage.h"
#include "listing/researchrun.h"
#include "platform/notices.h"
#include "platform/outages.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

namespace {

// eBay's two doors of the research: the current offers and the sold page.
const char* const offers_path = "/buy/browse/v1/item_summary/search";
const char* const sold_path = "/sch/i.html";

const char* const gateway_reply = "<html><body><h1>Proxy Error</h1>upstream gave no answer</body></html>";

// One way eBay fails: cannot be reached, or answers both doors with the
// status and a gateway's page.
struct research_fault {
    const char* name;
    int status;   // 0: cannot be reached
    bool outage;
};

// What the seller saw of one press, as the press matrix counts it.
using research_seen = press_matrix::seen;

// The listing page of a Honda's caliper whose research asks eBay.
struct research_env {
    testing_support::temp_home home;
    testing_support::standin_fixture ebay;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "research presses", wxDefaultPosition, wxSize(1280, 800));
    listing_page* page = nullptr;

    explicit research_env(const research_fault& fault)
    {
        platform::forget_outages();
        searchcache.locked()->clear();
        set_ebay_access_token("seller-token");
        write_registry_dword("eBay Access Token Expires At", 2000000000);
        if (fault.status == 0) {
            write_registry_string(wxString::FromUTF8(testing_support::nowhere()), "eBay URL");
        } else {
            write_registry_string(wxString::FromUTF8(ebay.base_url()), "eBay URL");
            for (const char* path : {offers_path, sold_path}) {
                standin::scripted_reply failing;
                failing.status = fault.status;
                failing.body = gateway_reply;
                failing.content_type = "text/html";
                ebay.server().script("GET", path, failing);
            }
        }
        listing_page_services s = offline_listing_services();
        s.research = [] { return ebay_research_services(); };
        listing_session session = honda_caliper_session();
        session.vehicle.keywords = "Honda CBR600RR";
        session.chosen_part->equation = "avg";
        session.condition.condition = "Used";
        page = new listing_page(frame, session, "Honda Front Brake Caliper", "", s);
        frame->Show();
        testing_support::pump_events();
    }
    ~research_env()
    {
        frame->Destroy();
        testing_support::pump_events();
        searchcache.locked()->clear();
        platform::forget_outages();
    }

    // The seller's search, and what it showed once its run came back.
    research_seen press()
    {
        testing_support::notice_recorder notices;
        testing_support::box_recorder boxes;
        page->search_prices();
        EXPECT_TRUE(testing_support::wait_for_background_outcomes());
        testing_support::pump_events();
        research_seen seen;
        for (const platform::notice& n : notices.notices())
            (n.kind == platform::notice_kind::notification ? seen.lines : seen.boxes).push_back(n.text);
        for (const std::string& b : boxes.boxes)
            seen.boxes.push_back(b);
        return seen;
    }
};

bool quotes_transport_or_reply(const std::string& text)
{
    for (const char* words : {"curl", "Couldn't", "Failed to connect", "Proxy Error", "upstream", "<html"})
        if (text.find(words) != std::string::npos)
            return true;
    return false;
}

}

TEST(ResearchPresses, ASearchInAnOutageOrRefusedIsToldInOneWord)
{
    const research_fault faults[] = {
        {"cannot be reached", 0, true},
        {"502", 502, true},
        {"504", 504, true},
        {"400", 400, false},
        {"200 with a gateway's page", 200, false},
    };
    for (const research_fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        research_env env(fault);
        const research_seen first = env.press();
        EXPECT_EQ(first.words(), 1u) << first.all();
        // A second search: the outage was told, the press is still told in one line.
        const research_seen again = env.press();
        EXPECT_EQ(again.words(), 1u) << again.all();
        if (fault.outage) {
            EXPECT_TRUE(again.boxes.empty()) << "a second box of the outage:\n" << again.all();
        }
        for (const research_seen* seen : {&first, &again})
            for (const auto* texts : {&seen->boxes, &seen->lines})
                for (const std::string& text : *texts)
                    EXPECT_FALSE(quotes_transport_or_reply(text)) << text;
    }
}
