// The catalogue editors never wait for the maker's server or eBay on the GUI
// thread: a stalled server leaves the window answering, and what was asked
// for arrives once the server answers. An expired eBay token is renewed off
// the GUI thread too, whoever needs it.
#include "core/cataloguereset.h"
#include "core/modelstore.h"
#include "core/mpndatabase.h"
#include "core/partstore.h"
#include "core/settings.h"
#include "ebay/accesstoken.h"
#include "ebay/ebaydetails.h"
#include "ebay/storecategories.h"
#include "core/model.h"
#include "core/tag.h"
#include "editors/editmodel.h"
#include "editors/editpartdlg.h"
#include "editors/edittag.h"
#include "editors/mpneditor.h"
#include "editors/partspecificssection.h"
#include "platform/background.h"
#include "platform/outages.h"
#include "support/ebayreplies.h"
#include "support/guiprobe.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/stalledserver.h"
#include "support/tempsettings.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/image.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing_support::wait_until;

// The stand-in's test catalogue behind a server that holds what a test
// chooses, as the maker's server and eBay, with a seller whose access token
// has expired and whose refresh token is good.
struct stalled_env {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::notice_recorder notices;
    testing_support::stalled_server server{standin.base_url()};

    stalled_env()
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        write_registry_string(wxString::FromUTF8(server.base_url()), "Server URL");
        write_registry_string(wxString::FromUTF8(server.base_url()), "eBay URL");
        reset_database();
        reset_parts_for_tests();
        set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
        set_store(testing_support::ebay_reply("trading/GetStore.xml"));
        set_store_categories_source(load_store_categories);
        set_access_token_source(ebay::access_token);
        set_ebay_access_token("expired-token");
        write_registry_dword("eBay Access Token Expires At", 1000);
        set_ebay_refresh_token("refresh-token");
        write_registry_dword("eBay Refresh Token Expires At", 2000000000);
    }
    ~stalled_env()
    {
        server.release();
        platform::wait_for_background_work();
        testing_support::pump_events();
        set_access_token_source({});
        set_store_categories_source({});
        reset_database();
        reset_parts_for_tests();
        reset_mpn_for_tests();
    }

    static part template_named(const wxString& title)
    {
        const std::vector<part> parts = testing_support::off_gui_thread([] { return *get_parts(false); });
        for (const part& p : parts)
            if (p.title == title)
                return p;
        ADD_FAILURE() << "no template " << title;
        return {};
    }
};

const char* const token_path = "/identity/v1/oauth2/token";

// Watches the GUI thread while the server holds: it keeps answering.
void expect_gui_thread_answers(testing_support::gui_thread_probe& probe)
{
    probe.watch_for(300ms);
    EXPECT_LT(probe.longest_gap(), testing_support::gui_thread_probe::answering_gap) << "the GUI thread waited for the server";
}

struct chooser_action {
    const char* name;
    const char* held_path;                    // the list the chooser needs
    wxButton* editpartdlg::*button;
    void (editpartdlg::*click)();
    const char* chooser_title;
};

const chooser_action chooser_actions[] = {
    {"variations", "/parts.json", &editpartdlg::variations_button, &editpartdlg::on_variations, "Partwright"},
    {"groups", "/parts.json", &editpartdlg::groups_button, &editpartdlg::on_groups, "Partwright"},
    {"default condition", "/conditions.json", &editpartdlg::default_condition_button,
     &editpartdlg::on_default_condition, "Partwright"},
    {"tag groups", "/conditions.json", &editpartdlg::tag_groups_button, &editpartdlg::on_tag_groups,
     "Partwright > Riding Jacket > Tag groups"},
};

}

TEST(EditorsOffTheGuiThread, ChoosersFetchTheirListsWithTheButtonBusyAndOpenWhenTheyArrive)
{
    for (const chooser_action& action : chooser_actions) {
        SCOPED_TRACE(action.name);
        stalled_env env;
        set_ebay_access_token("good-token");
        write_registry_dword("eBay Access Token Expires At", 2000000000);
        part jacket = stalled_env::template_named("Riding Jacket");
        jacket.category.clear();   // no aspects asked
        editpartdlg dialog(nullptr, &jacket, nullptr, false);
        testing_support::pump_events();
        // The lists are not at hand (as after a reset): the chooser must download them.
        reset_database();
        reset_parts_for_tests();
        env.server.hold(action.held_path);
        testing_support::box_recorder boxes;
        wxButton* button = dialog.*action.button;

        testing_support::gui_thread_probe probe;
        (dialog.*action.click)();
        ASSERT_TRUE(wait_until([&] { return env.server.waiting() == 1; }));
        EXPECT_FALSE(button->IsEnabled());
        expect_gui_thread_answers(probe);
        EXPECT_TRUE(boxes.boxes.empty());

        env.server.release();
        ASSERT_TRUE(wait_until([&] { return !boxes.boxes.empty(); }));
        EXPECT_EQ(boxes.boxes.front(), action.chooser_title);
        EXPECT_TRUE(button->IsEnabled());
    }
}

TEST(EditorsOffTheGuiThread, AChooserWhoseEditorClosedMeanwhileOpensNothing)
{
    stalled_env env;
    set_ebay_access_token("good-token");
    write_registry_dword("eBay Access Token Expires At", 2000000000);
    part jacket = stalled_env::template_named("Riding Jacket");
    jacket.category.clear();
    reset_database();
    env.server.hold("/conditions.json");
    testing_support::box_recorder boxes;
    {
        editpartdlg dialog(nullptr, &jacket, nullptr, false);
        dialog.on_tag_groups();
        ASSERT_TRUE(wait_until([&] { return env.server.waiting() == 1; }));
    }
    env.server.release();
    platform::wait_for_background_work();
    testing_support::pump_events();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
}

namespace {

struct renewing_action {
    const char* name;
    const char* held_path;   // the request the work makes once it has a token ("" for none)
    std::function<void(stalled_env&)> act;
};

const renewing_action renewing_actions[] = {
    {"template save", "/parts.json",
     [](stalled_env&) {
         // As a bulk edit saves: each template while the list is locked.
         parts_ref parts = get_parts(false);
         parts->front().save();
     }},
    {"models save", "/models.json", [](stalled_env&) { save_models(get_models(), true); }},
    {"MPN save", "/mpn.json",
     [](stalled_env&) {
         mpnentry entry;
         entry.specifics = {{"Manufacturer Part Number", "33100-MEA-671", 0}};
         save_mpn(2005, entry, "Headlight", "Honda", "VTX1300 C", "");
     }},
};

}

TEST(EditorsOffTheGuiThread, AnExpiredTokenIsRenewedOffTheGuiThreadBeforeASave)
{
    for (const renewing_action& action : renewing_actions) {
        SCOPED_TRACE(action.name);
        stalled_env env;
        testing_support::off_gui_thread([] {
            get_models();
            (void)get_parts(false);
        });
        // The downloads renewed the token: it has expired again.
        set_ebay_access_token("expired-token");
        write_registry_dword("eBay Access Token Expires At", 1000);
        env.server.hold(token_path);
        env.server.hold(action.held_path, "ok", "text/plain");

        action.act(env);
        // The renewal waits on the server and the save waits for the token;
        // the caller went on.
        testing_support::gui_thread_probe probe;
        ASSERT_TRUE(wait_until([&] { return env.server.waiting() == 1; }));
        EXPECT_EQ(env.server.arrived(), 1u) << "the save was sent before the token was renewed";
        expect_gui_thread_answers(probe);

        env.server.release();
        EXPECT_TRUE(wait_until([&] { return env.server.arrived() == 2; })) << "the save was not sent";
        EXPECT_TRUE(wait_until([] { return get_stored_ebay_access_token() != "expired-token"; }));
    }
}

TEST(EditorsOffTheGuiThread, ThePartEditorOpensWhileTheTokenIsRenewedAndGetsItsAspectsAfter)
{
    stalled_env env;
    part jacket = stalled_env::template_named("Riding Jacket");
    jacket.category = "33602";   // a category no other test asks for: aspects are kept for the run
    set_ebay_access_token("expired-token");   // the download renewed it
    write_registry_dword("eBay Access Token Expires At", 1000);
    env.server.hold(token_path);

    editpartdlg dialog(nullptr, &jacket, nullptr, false);
    testing_support::gui_thread_probe probe;
    ASSERT_TRUE(wait_until([&] { return env.server.waiting() == 1; }));
    expect_gui_thread_answers(probe);
    EXPECT_EQ(dialog.specifics->rows[0]->name->GetCount(), 0u);

    env.server.release();
    EXPECT_TRUE(wait_until([&] { return dialog.specifics->rows[0]->name->GetCount() > 2; }));
    EXPECT_NE(get_stored_ebay_access_token(), "expired-token");
}

// The renewal refused (the seller's sign-in has run out at eBay) or lost to
// an outage: the editor's rows stay free text, and the seller is told why
// once.
TEST(EditorsOffTheGuiThread, ThePartEditorSaysWhyItHasNoAspectsWhenTheTokenIsNotRenewed)
{
    const struct {
        int status;
        const char* body;
    } renewals[] = {
        {400, R"({"error":"invalid_grant","error_description":"the refresh token was revoked"})"},
        {502, "<html>Proxy Error</html>"},
    };
    for (const auto& renewal : renewals) {
        SCOPED_TRACE(renewal.status);
        stalled_env env;
        platform::forget_outages();
        part jacket = stalled_env::template_named("Riding Jacket");
        jacket.category = "33603";   // a category no other test asks for
        set_ebay_access_token("expired-token");
        write_registry_dword("eBay Access Token Expires At", 1000);
        env.standin.server().script("POST", token_path, {renewal.status, renewal.body, "application/json", {}, 1});
        testing_support::box_recorder boxes;

        editpartdlg dialog(nullptr, &jacket, nullptr, false);
        EXPECT_TRUE(testing_support::wait_for_background_outcomes());
        testing_support::pump_events();
        EXPECT_EQ(dialog.specifics->rows[0]->name->GetCount(), 0u);
        EXPECT_EQ(env.notices.texts().size() + boxes.boxes.size(), 1u)
            << testing::PrintToString(env.notices.texts()) << testing::PrintToString(boxes.boxes);
    }
    platform::forget_outages();
}

namespace {

// An editor whose opening asks a server for what it offers: the request its
// opening makes, and when what it asked for has arrived.
struct opening_request {
    const char* name;
    const char* held_path;
    std::function<wxDialog*(int category)> open;   // a category no other cell asks for
    std::function<bool(wxDialog*)> arrived;
};

const opening_request opening_requests[] = {
    {"model editor: the templates' vehicle types", "/parts.json",
     [](int) {
         static model m;
         m = model();
         m.make = "Honda";
         return new editmodel(&m, nullptr);
     },
     [](wxDialog* d) { return static_cast<editmodel*>(d)->vehicle_type_box->GetCount() > 0; }},
    {"model editor: eBay's makes", "/sell/metadata/v1/compatibilities/get_compatibility_property_values",
     [](int) {
         static model m;
         m = model();
         return new editmodel(&m, nullptr);
     },
     [](wxDialog* d) {
         auto* editor = static_cast<editmodel*>(d);
         return !editor->waiting() && editor->makes.count("Honda") > 0;
     }},
    {"condition editor: eBay's condition names",
     "/sell/metadata/v1/marketplace/EBAY_MOTORS_US/get_item_condition_policies",
     [](int category) {
         static tag t;
         t = tag();
         t.condition = "Typed by hand";
         return new edittag(nullptr, &t, {}, true, wxString::Format("%d", category));
     },
     [](wxDialog* d) {
         auto* editor = static_cast<edittag*>(d);
         // The names arrive; what the box showed stays.
         return !editor->waiting() && editor->condition->GetCount() == 5 &&
                editor->condition->GetValue() == "Typed by hand";
     }},
    {"MPN editor: eBay's aspects", "/commerce/taxonomy/v1/category_tree/100/get_item_aspects_for_category",
     [](int category) { return new editmpn("Edit MPN", nullptr, nullptr, mpnentry(), category); },
     [](wxDialog* d) { return !static_cast<editmpn*>(d)->aspects.empty(); }},
};

// What the opening waits for: its own request, or the renewal of the expired
// token that the request needs first.
enum class held_wait { request, token_renewal };

}

// Each editor opens at once and answers while the server holds what it
// asked (its request or the token's renewal), and fills in when it answers.
TEST(EditorsOffTheGuiThread, EditorsOpenWhileTheirRequestsWaitAndFillInWhenAnswered)
{
    int category = 41001;
    for (const opening_request& row : opening_requests) {
        for (const held_wait wait : {held_wait::request, held_wait::token_renewal}) {
            SCOPED_TRACE(std::string(row.name) + (wait == held_wait::request ? ", request held" : ", renewal held"));
            stalled_env env;
            if (wait == held_wait::request) {
                set_ebay_access_token("good-token");
                write_registry_dword("eBay Access Token Expires At", 2000000000);
                env.server.hold(row.held_path);
            } else {
                env.server.hold(token_path);
            }
            testing_support::gui_thread_probe probe;
            std::unique_ptr<wxDialog> dialog(row.open(++category));
            ASSERT_TRUE(wait_until([&] { return env.server.waiting() >= 1; }));
            expect_gui_thread_answers(probe);
            EXPECT_FALSE(row.arrived(dialog.get()));

            env.server.release();
            EXPECT_TRUE(wait_until([&] { return row.arrived(dialog.get()); }));
        }
    }
}
