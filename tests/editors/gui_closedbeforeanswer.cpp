// An editor closed while its request is still unanswered: the answer, when
// it comes, runs nothing of the editor (ASan would see a freed window) and
// no exception reaches the main loop.
#include "core/model.h"
#include "core/mpndatabase.h"
#include "core/settings.h"
#include "core/tag.h"
#include "core/users.h"
#include "editors/editmodel.h"
#include "editors/edittag.h"
#include "editors/fitment.h"
#include "editors/mpneditor.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"
#include "support/threadhold.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <wx/image.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The maker's server and eBay as one loopback server that holds every request
// until the test lets them go, then answers 503.
struct stalled_servers {
    testing_support::temp_home home;
    std::shared_ptr<testing_support::thread_hold> hold = std::make_shared<testing_support::thread_hold>();
    testing_support::loopback_server server;
    testing_support::notice_recorder notices;   // the failures told once nobody is left to show them

    stalled_servers()
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        const auto stall = [hold = hold](const httplib::Request&, httplib::Response& res) {
            hold->wait();
            res.status = 503;
        };
        server.http().Get(".*", stall);
        server.http().Post(".*", stall);
        server.start();
        write_registry_string(wxString::FromUTF8(server.base_url()), "Server URL");
        write_registry_string(wxString::FromUTF8(server.base_url()), "eBay URL");
        set_ebay_access_token("token");
        reset_users_for_tests();
        reset_mpn_for_tests();
        reset_fitment_for_tests();
    }
    ~stalled_servers()
    {
        hold->release();
        EXPECT_TRUE(testing_support::wait_for_background_outcomes());
        server.stop();
        reset_users_for_tests();
        reset_mpn_for_tests();
        reset_fitment_for_tests();
    }
};

struct closed_editor_case {
    const char* name;
    std::function<wxWindow*()> open;
};

}

TEST(EditorsClosedBeforeTheAnswer, NothingOfTheEditorRunsWhenItsAnswerComes)
{
    static model vehicle = [] {
        model m;
        m.make = "Honda";
        m.ranges.push_back({"CBR600RR", "", 2007, 2008});
        return m;
    }();
    static tag condition;
    const std::vector<closed_editor_case> cases = {
        {"condition list", [] { return new edittag(nullptr, &condition, wxArrayString(), true, "33564"); }},
        {"model", [] { return new editmodel(&vehicle, nullptr); }},
        {"fitment", [] { return new fitment(nullptr, {"17220-MFJ-D00"}, &vehicle); }},
        {"MPN", [] { return new editmpn("Edit MPN", nullptr, &vehicle, mpnentry{}, 33564); }},
    };
    for (const closed_editor_case& c : cases) {
        SCOPED_TRACE(c.name);
        stalled_servers servers;
        wxWindow* editor = c.open();
        ASSERT_TRUE(testing_support::wait_until([&] { return servers.hold->reached.load(); }))
            << "the editor asked nothing";
        delete editor;   // closed while its request waits
        servers.hold->release();
        ASSERT_TRUE(testing_support::wait_for_background_outcomes());
        EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
    }
}
