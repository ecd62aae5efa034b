// Back and Next on the conditions page under a display, against the
// stand-in: the checks and their messages, the OEM question, and the
// hand-over to the listing page with the composed title and the specifics
// of the tags ticked at that Next.
#include "app/wizardwindow.h"
#include "app/mainframe.h"
#include "core/money.h"
#include "app/relistcommand.h"
#include "app/openframe.h"
#include "app/pageworktest.h"
#include "app/conditionspagetest.h"

#include "controls/checklist.h"
#include "app/donorpaneltest.h"
#include "controls/groupbutton.h"
#include "controls/icongrid.h"
#include "app/windowenv.h"
#include "app/wizarddialogs.h"
#include "core/cataloguestores.h"
#include "core/settings.h"
#include "core/taglists.h"
#include "listing/assemblelisting.h"
#include "listing/listingformpanel.h"
#include "listing/listingpageservices.h"
#include "listing/listingpage.h"
#include "listing/listingwords.h"
#include "listing/researchlists.h"
#include "listing/shippingsection.h"
#include "listing/uploadthread.h"
#include "listing/researchpanel.h"
#include "pictures/camera.h"
#include "pictures/httpcaptureserver.h"
#include "pictures/photopanel.h"
#include "pictures/picturefiles.h"
#include "support/pageseen.h"
#include "support/camerafake.h"
#include "platform/background.h"
#include "platform/knownfolders.h"
#include "platform/settingsstore.h"
#include "platform/weblinks.h"
#include "support/ebayreplies.h"
#include "support/guitest.h"
#include "support/threadhold.h"
#include "controls/tilewindow.h"
#include "core/cataloguereset.h"
#include "core/partstore.h"
#include "core/textutil.h"
#include "core/vehicles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <httplib.h>
#include <wx/choice.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace wizard_window_test {

TEST(WizardWindow, NextChecksShowTheirMessagesAndKeepThePage)
{
    wizard_env env;
    open_frame open;
    mainframe& frame = *open.frame;

    struct row {
        std::vector<modelrange> ranges;
        const char* message;
    } rows[] = {
        {{}, "Model not selected."},
        {{{"CBR600RR", "", 0, 0}}, "Years not selected."},
        {{{"CBR600RR", "", 2005, 2006}}, "Part not selected."},
    };
    for (const auto& r : rows) {
        model m;
        m.make = "Honda";
        m.ranges = r.ranges;
        edit_session(frame)->set_current_model(m);
        wxWindow* page = frame.page_in_view();
        const testing_support::page_seen seen(page);
        env.messages.clear();
        open.next();
        EXPECT_EQ(env.messages, std::vector<std::string>{r.message});
        EXPECT_TRUE(seen.in_view(frame));
    }

    // No make: the makes of every type, with the type filter cleared.
    edit_session(frame)->set_current_model(model());
    edit_session(frame)->vehicle_type = "Sportbike";
    env.messages.clear();
    open.next();
    EXPECT_TRUE(env.messages.empty());
    EXPECT_EQ(frame.current_session().vehicle_type, "");
}

TEST(WizardWindow, ConditionsNextHandsTheComposedTitleToTheListingPage)
{
    wizard_env env;
    open_frame open;
    mainframe& frame = *open.frame;
    choose_vehicle_and_part(frame, "177945");
    conditions_lists lists;
    lists.build(frame);

    // Without a condition: the message; the page keeps its ticked rows, and
    // the window's session is left as it was (no page was built from it).
    conditions_lists::tick(tags_list_of(frame), "Front");
    wxWindow* page = frame.page_in_view();
    const testing_support::page_seen seen(page);
    const std::string before = session_text(frame.current_session());
    open.next();
    EXPECT_EQ(env.messages, std::vector<std::string>{"Please select a condition to continue."});
    EXPECT_TRUE(seen.in_view(frame));
    EXPECT_EQ(tags_list_of(frame)->checked_rows().size(), 1u);
    EXPECT_EQ(session_text(frame.current_session()), before);

    conditions_lists::tick(conditions_list_of(frame), "Good");
    conditions_lists::tick(tags_list_of(frame), "Aftermarket");
    conditions_lists::tick(tags_list_of(frame), "Low miles");
    conditions_lists::tick(damages_list_of(frame), "Scratched");
    const std::vector<int> ticked_tags = [&] {
        wxArrayInt rows = tags_list_of(frame)->checked_rows();
        return std::vector<int>(rows.begin(), rows.end());
    }();
    edit_session(frame)->price_factor = 0.5;
    env.messages.clear();
    open.next();
    EXPECT_TRUE(env.messages.empty());

    // The listing page got the title and description.
    EXPECT_EQ(open.listing_text(true), "Aftermarket 2005 Honda CBR600RR Low miles Front Brake Caliper Front");
    // The description: the condition's, the damage's, then the tags' texts in
    // the tag list's order.
    std::vector<title_word> words = {{0, lists.find(lists.conditions, "Good").description},
                                     {0, lists.find(lists.damages, "Scratched").description}};
    for (const auto& t : lists.tags)
        if (t.title == "Front" || t.title == "Low miles" || t.title == "Aftermarket")
            words.emplace_back(t.order, t.description);
    EXPECT_EQ(open.listing_text(false).utf8_string(), listing_description(words));

    EXPECT_EQ(conditions_list_of(frame), nullptr);
    EXPECT_EQ(frame.current_session().condition.title, "Good");
    EXPECT_EQ(frame.current_session().price_factor, 1.0);
    EXPECT_EQ(frame.current_session().tag_rows, ticked_tags);
    EXPECT_EQ(frame.current_session().condition_rows.size(), 1u);
    EXPECT_EQ(frame.current_session().damage_rows.size(), 1u);
    // Tags become specifics through the category's aspects; a tag without a
    // group gives none.
    EXPECT_EQ(frame.current_session().specifics.count(""), 0u);
    EXPECT_EQ(session_specific(frame, "Engine"), "Low miles");
    EXPECT_EQ(frame.current_session().chosen_part.value().title, "Front Brake Caliper");

    // Back: the conditions page again, with the part still chosen; the
    // listing page is gone, and its phone capture server with it.
    ASSERT_NE(dynamic_cast<listing_page*>(frame.page_in_view()), nullptr);
    open.back();
    EXPECT_EQ(dynamic_cast<listing_page*>(frame.page_in_view()), nullptr);
    EXPECT_EQ(frame.current_session().chosen_part.value().title, "Front Brake Caliper");
    EXPECT_EQ(open.listing_text(true), "<none>");
    // The same rows ticked as when Next left the page.
    ASSERT_NE(conditions_list_of(frame), nullptr);
    auto rows = [](const checklist* list) {
        wxArrayInt r = list->checked_rows();
        return std::vector<int>(r.begin(), r.end());
    };
    EXPECT_EQ(rows(conditions_list_of(frame)), frame.current_session().condition_rows);
    EXPECT_EQ(rows(tags_list_of(frame)), ticked_tags);
    EXPECT_EQ(rows(damages_list_of(frame)), frame.current_session().damage_rows);

    // And Next from there builds the same listing page again.
    open.next();
    EXPECT_EQ(open.listing_text(true), "Aftermarket 2005 Honda CBR600RR Low miles Front Brake Caliper Front");

    // Back twice: the conditions page, then the parts page without the part.
    open.back();
    open.back();
    EXPECT_EQ(conditions_list_of(frame), nullptr);
    EXPECT_FALSE(frame.current_session().chosen_part);
    EXPECT_TRUE(frame.current_session().specifics.empty());
}

TEST(WizardWindow, FailedAspectsLeaveTheTagsOutAndSayWhy)
{
    wizard_env env;
    testing_support::notice_recorder notices;
    item_specifics_notice_silenced() = false;
    // eBay refuses the aspects request.
    env.standin.server().script("GET", "/commerce/taxonomy/v1/category_tree/100/get_item_aspects_for_category",
                                {401, "{\"errors\":[{\"message\":\"Invalid access token\"}]}",
                                 "application/json", {}, -1});
    open_frame open;
    mainframe& frame = *open.frame;
    // A category no other test asks for: the aspects stay cached for the
    // program's life once an answer came.
    choose_vehicle_and_part(frame, "35591");
    conditions_lists lists;
    lists.build(frame);
    conditions_lists::tick(conditions_list_of(frame), "Rebuilt");
    conditions_lists::tick(tags_list_of(frame), "Front");
    open.next();

    // Conditions give no title words; the tag gave none either.
    EXPECT_EQ(open.listing_text(true), "2005 Honda CBR600RR Front Brake Caliper");
    EXPECT_EQ(open.listing_text(false), lists.find(lists.conditions, "Rebuilt").description);
    ASSERT_TRUE(notices.wait_for(1));
    bool reported = false;
    for (const auto& n : notices.notices())
        if (n.kind == platform::notice_kind::item_specifics) {
            reported = true;
            EXPECT_EQ(n.text.rfind("Failed to get item specifics: ", 0), 0u) << n.text;
        }
    EXPECT_TRUE(reported);
}

TEST(WizardWindow, OemBrandQuestion)
{
    wizard_env env;
    open_frame open;
    mainframe& frame = *open.frame;
    // Apart from the demo's own "OEM" tag, which has no group.
    const extra_oem_tag oem("Brand");

    auto prepare = [&] {
        choose_vehicle_and_part(frame, "177945");
        conditions_lists lists;
        lists.build(frame);
        conditions_lists::tick(conditions_list_of(frame), "Good");
        conditions_lists::tick(tags_list_of(frame), "oem");
    };

    // Cancel: no listing page, and the window's session as it was.
    prepare();
    env.oem = {false, false};
    wxWindow* page = frame.page_in_view();
    const testing_support::page_seen seen(page);
    const std::string before = session_text(frame.current_session());
    open.next();
    EXPECT_EQ(env.oem_questions.size(), 1u);
    EXPECT_TRUE(seen.in_view(frame));
    EXPECT_EQ(session_text(frame.current_session()), before);
    EXPECT_NE(conditions_list_of(frame), nullptr);

    // OK with "Don't show again": the make is the brand, OEM stays in the title.
    env.oem = {true, true};
    open.next();
    EXPECT_EQ(env.oem_questions.size(), 2u);
    EXPECT_EQ(read_registry_dword("Skip OEM Brand", 0), 1);
    EXPECT_EQ(open.listing_text(true), "oem 2005 Honda CBR600RR Front Brake Caliper");
    EXPECT_EQ(session_specific(frame, "Brand"), "Honda");

    // Asked no more.
    prepare();
    open.next();
    EXPECT_EQ(env.oem_questions.size(), 2u);
    EXPECT_EQ(open.listing_text(true), "oem 2005 Honda CBR600RR Front Brake Caliper");
}

TEST(WizardWindow, BackFromTheConditionsPageForgetsThePart)
{
    wizard_env env;
    open_frame open;
    mainframe& frame = *open.frame;
    choose_vehicle_and_part(frame, "177945");
    conditions_lists lists;
    lists.build(frame);
    edit_session(frame)->specifics["Color"] = "Red";
    open.back();
    EXPECT_FALSE(frame.current_session().chosen_part);
    EXPECT_TRUE(frame.current_session().specifics.empty());
    EXPECT_EQ(conditions_list_of(frame), nullptr);
    EXPECT_EQ(tags_list_of(frame), nullptr);
}

// What the ticked tags give the listing comes from the tags ticked at this
// Next only: neither a Next the user cancelled at the OEM question nor a
// visit before Back leaves a tag's specific behind.
TEST(WizardWindow, UntickedTagsLeaveNoSpecifics)
{
    wizard_env env;
    open_frame open;
    mainframe& frame = *open.frame;
    // Its group sorts after "Engine": asked after "Low miles" was taken.
    const extra_oem_tag oem("brand");
    auto untick = [](checklist* list, const char* title) {
        for (unsigned row = 0; row < list->GetCount(); ++row)
            if (list->GetString(row) == title)
                list->Check(row, false);
    };

    choose_vehicle_and_part(frame, "177945");
    conditions_lists lists;
    lists.build(frame);
    conditions_lists::tick(conditions_list_of(frame), "Good");
    conditions_lists::tick(tags_list_of(frame), "Low miles");
    conditions_lists::tick(tags_list_of(frame), "oem");
    env.oem = {false, false};
    open.next();   // cancelled: the page stays
    ASSERT_NE(conditions_list_of(frame), nullptr);
    untick(tags_list_of(frame), "Low miles");
    env.oem = {true, false};
    open.next();
    ASSERT_NE(dynamic_cast<listing_page*>(frame.page_in_view()), nullptr);
    EXPECT_EQ(frame.current_session().specifics.count("Engine"), 0u);
    EXPECT_EQ(session_specific(frame, "Brand"), "Honda");

    // Back, tick "Low miles", Next; Back, untick it, Next.
    open.back();
    conditions_lists::tick(tags_list_of(frame), "Low miles");
    open.next();
    EXPECT_EQ(session_specific(frame, "Engine"), "Low miles");
    open.back();
    untick(tags_list_of(frame), "Low miles");
    open.next();
    ASSERT_NE(dynamic_cast<listing_page*>(frame.page_in_view()), nullptr);
    EXPECT_EQ(frame.current_session().specifics.count("Engine"), 0u);
}

// Next on the conditions page before its part numbers are there says that
// it waits, in the status line.
TEST(WizardWindow, NextWhileTheConditionsPageLoadsSaysItWaits)
{
    wizard_env env;
    open_frame open;
    mainframe& frame = *open.frame;
    choose_vehicle_and_part(frame, "177945");
    frame.show_conditions(true);
    auto* page = conditions_shown(frame);
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->loaded());   // they come off the GUI thread
    conditions_lists::tick(conditions_list_of(frame), "Good");
    click_tool(frame, banner_tool::next);
    EXPECT_EQ(frame.GetStatusBar()->GetStatusText(), "Waiting for the part numbers from the server...");
    ASSERT_TRUE(wait_conditions_loaded(frame));
    EXPECT_EQ(frame.GetStatusBar()->GetStatusText(), "");
}

}  // namespace wizard_window_test
