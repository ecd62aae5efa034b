// Back and Next on the main window under a display, against the stand-in:
// the checks and their messages, the hand-over from the conditions page to
// the listing page with the composed title, and the walk along the road of a
// listing on the demo back end.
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

using page_work::choose_vehicle_and_part;
using page_work::held_listing_page;
using page_work::held_next;
using testing_support::pump_events;

namespace {

// The stand-in as eBay too, with a valid token.
struct wizard_env : window_env {
    std::vector<std::string> messages;
    std::vector<int> oem_questions;
    oem_answer oem{true, false};

    wizard_env()
    {
        write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
        set_ebay_access_token("demo-token");
        write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
        wizard_dialogs dialogs;
        dialogs.message = [this](const wxString& text) { messages.push_back(text.utf8_string()); };
        dialogs.keep_oem = [this] {
            oem_questions.push_back(1);
            return oem;
        };
        set_wizard_dialogs_for_tests(dialogs);
    }
    ~wizard_env() { set_wizard_dialogs_for_tests({}); }
};

// The conditions page of the chosen part, and the catalogue's lists it shows.
struct conditions_lists {
    std::vector<tag> conditions = testing_support::off_gui_thread(get_conditions);
    std::vector<tag> damages = testing_support::off_gui_thread(get_damages);
    std::vector<tag> tags = testing_support::off_gui_thread(get_tags);

    static void tick(checklist* list, const char* title)
    {
        ASSERT_NE(list, nullptr);
        for (unsigned row = 0; row < list->GetCount(); ++row) {
            if (!list->is_header(row) && list->GetString(row) == title) {
                list->Check(row);
                return;
            }
        }
        FAIL() << "no row " << title;
    }
    void build(mainframe& frame)
    {
        frame.show_conditions(true);
        ASSERT_TRUE(wait_conditions_loaded(frame));
    }
    const tag& find(const std::vector<tag>& list, const char* title) const
    {
        for (const auto& t : list)
            if (t.title == title)
                return t;
        throw std::runtime_error(std::string("no entry ") + title);
    }
};

// An "oem" tag of the group given in the catalogue's tag list while it lives.
struct extra_oem_tag {
    explicit extra_oem_tag(const char* group)
    {
        tag oem;
        oem.title = "oem";
        oem.group = group;
        oem.order = -1;
        testing_support::off_gui_thread(get_tags);
        (*tag_store().locked())["tags"].push_back(oem);
    }
    ~extra_oem_tag()
    {
        (*tag_store().locked())["tags"].pop_back();
    }
};

}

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

namespace {

// The vehicle pages as the user walks them: tiles are pressed, and each press
// waits until its page has been replaced.
struct road {
    open_frame& open;

    // Sportbike, 2004, Honda, CBR600RR, ABS: the demo's parts page of that
    // vehicle. True when it is in view.
    bool to_demo_sportbike_parts();

    std::vector<tilewindow*> tiles() const
    {
        std::vector<tilewindow*> out;
        if (wxWindow* page = open.frame->page_in_view())
            for (wxWindow* child : page->GetChildren())
                if (auto* t = dynamic_cast<tilewindow*>(child))
                    out.push_back(t);
        return out;
    }
    std::vector<std::string> labels() const
    {
        std::vector<std::string> out;
        for (auto* t : tiles())
            out.push_back(t->GetLabel().utf8_string());
        return out;
    }
    bool has(const std::string& label) const
    {
        for (const auto& l : labels())
            if (l == label)
                return true;
        return false;
    }
    void press(const std::string& label)
    {
        tilewindow* chosen = nullptr;
        for (auto* t : tiles())
            if (!chosen && t->GetLabel().utf8_string() == label)
                chosen = t;
        ASSERT_NE(chosen, nullptr) << "no tile \"" << label << "\"";
        wxWeakRef<wxWindow> before(open.frame->page_in_view());
        chosen->activate();
        ASSERT_TRUE(testing_support::wait_until([&] { return !before && open.frame->page_in_view(); }))
            << "pressing " << label;
        pump_events();
    }
    // The parts page (or its stand-in): a page without tiles or donor panel.
    bool parts_page() const
    {
        return open.frame->page_in_view() && tiles().empty() && open.frame->kind() != page_kind::donor_panel;
    }
};

bool road::to_demo_sportbike_parts()
{
    for (const char* tile : {"Sportbike", "2004", "Honda", "CBR600RR", "ABS"})
        press(tile);
    return parts_page();
}

struct road_env : wizard_env {
    explicit road_env(bool tracker = false)
    {
        if (tracker)
            write_registry_dword("Enable RideRoster", 1);
        reset_database();
        reset_vehicles_for_tests();
    }
    ~road_env()
    {
        reset_database();
        reset_vehicles_for_tests();
    }
};

// Opens the part template titled so on the parts page, as a double click does.
void open_part_row(mainframe& frame, const char* title)
{
    auto* parts = dynamic_cast<icon_grid*>(frame.FindWindow("listCtrl"));
    ASSERT_NE(parts, nullptr);
    long row = -1;
    for (long i = 0; i < parts->GetItemCount(); ++i)
        if (parts->GetItemText(i) == title)
            row = i;
    ASSERT_GE(row, 0) << title;
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, parts->GetId());
    activate.SetEventObject(parts);
    activate.m_itemIndex = row;
    parts->ProcessWindowEvent(activate);
    pump_events();
    // The conditions page comes once its lists are at hand.
    testing_support::wait_until([] { return !wxIsBusy(); });
}

// Presses the parts page's group button with that label.
void press_group(mainframe& frame, const char* label)
{
    group_button* button = nullptr;
    for (wxWindow* w : frame.page_in_view()->GetChildren())
        if (auto* b = dynamic_cast<group_button*>(w); b && b->GetLabel() == label)
            button = b;
    ASSERT_NE(button, nullptr) << label;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    pump_events();
}

std::vector<std::string> years_down(int from, int to)
{
    std::vector<std::string> out;
    for (int y = from; y >= to; --y)
        out.push_back(std::to_string(y));
    return out;
}

}

TEST(WizardWindow, BackOverTheDatabaseRoad)
{
    road_env env;
    open_frame open;
    road r{open};
    r.press("Sportbike");
    r.press("2005");
    r.press("Honda");
    r.press("CBR600RR");
    r.press("ABS");
    ASSERT_TRUE(r.parts_page());
    EXPECT_EQ(open.frame->current_session().vehicle.title, "Honda CBR600RR ABS");

    open.back();   // parts -> submodels
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"--", "ABS"}));
    EXPECT_FALSE(open.frame->current_session().range.has_value());
    open.back();   // submodels -> models
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"CBR1000RR", "CBR600RR"}));
    open.back();   // models -> makes
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"Honda", "Kawasaki", "Suzuki", "Yamaha"}));
    EXPECT_EQ(open.frame->current_session().vehicle.make, "");
    open.back();   // makes -> years
    EXPECT_EQ(r.labels(), years_down(2016, 2003));
    open.back();   // years -> home
    EXPECT_TRUE(r.has("Sportbike"));
    EXPECT_TRUE(r.has("My Vehicles"));

    // The walk forward again, then down to the parts page and on by Next.
    r.press("Sportbike");
    r.press("2005");
    // Next on the makes page: the makes of every type from the model list.
    open.next();
    EXPECT_EQ(open.frame->current_session().vehicle_type, "");
    EXPECT_TRUE(r.has("Harley-Davidson"));
    EXPECT_TRUE(r.has("Honda"));
    EXPECT_TRUE(env.messages.empty());
}

TEST(WizardWindow, BackFromThePartsPageOfAModelWithoutSubmodels)
{
    road_env env;
    open_frame open;
    road r{open};
    r.press("Dirtbike");
    r.press("2010");
    r.press("Kawasaki");
    r.press("KX250F");   // no submodel page on the way in
    ASSERT_TRUE(r.parts_page());

    // Nor on the way back: the models page, left as it leaves the model
    // unchosen, so that the next Back goes on to the makes.
    open.back();
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"KX250F"}));
    EXPECT_FALSE(open.frame->current_session().range.has_value());
    EXPECT_EQ(open.frame->current_session().vehicle.ranges.at(0).name, "");
    open.back();
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"Honda", "KTM", "Kawasaki", "Yamaha"}));
}

TEST(WizardWindow, BackOverTheModelListRoad)
{
    road_env env;
    open_frame open;
    road r{open};
    r.press("My Vehicles");
    r.press("Sportbike");
    r.press("Honda");
    r.press("CBR600RR/CBR600RR ABS");
    r.press("2003-2006/2007-2012");
    r.press("CBR600RR");
    r.press("ABS");
    r.press("2010");
    ASSERT_TRUE(r.parts_page());

    // Next without a part.
    open.next();
    EXPECT_EQ(env.messages, std::vector<std::string>{"Part not selected."});

    open.back();   // parts -> the model entries of the model text
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"2003-2006/2007-2012", "Add New...", "Add New..."}));
    EXPECT_FALSE(open.frame->current_session().range.has_value());
    open.back();   // -> the model texts of the make
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"CBR600RR/CBR600RR ABS", "Add New...", "Add New..."}));
    open.back();   // -> the makes of the type
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"Honda", "Kawasaki", "Suzuki", "Yamaha", "Add New...",
                                                    "Add New..."}));
    EXPECT_EQ(open.frame->GetTitle(), "Partwright");
    open.back();   // -> home
    EXPECT_TRUE(r.has("My Vehicles"));
}

TEST(WizardWindow, DonorVehicleNextPostsTheRecord)
{
    road_env env(true);
    open_frame open;
    road r{open};
    click_tool(*open.frame, banner_tool::home);
    ASSERT_TRUE(testing_support::wait_until([&] { return r.has("Blue CBR"); }));
    r.press("Blue CBR");
    ASSERT_EQ(open.frame->kind(), page_kind::donor_panel);
    donor_box(open.frame, 1)->SetValue("1750.25");   // "Purchase Price:"
    edit_session(*open.frame)->specifics["Brand"] = "Honda";

    open.next();
    ASSERT_TRUE(testing_support::wait_until([&] { return r.parts_page(); }));
    EXPECT_TRUE(env.messages.empty());
    const auto posted = env.standin.server().received("/updatebike");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].files.at("bike_name"), "Blue CBR");
    EXPECT_EQ(posted[0].files.at("purchase_price"), "1750.250000");
    EXPECT_EQ(posted[0].files.at("year"), "2005");
    EXPECT_EQ(posted[0].files.at("speedo_mileage"), "21455");
    EXPECT_EQ(posted[0].files.at("title_mileage"), "21450");
    EXPECT_EQ(posted[0].files.at("video_url"), "https://video.example.com/blue-cbr");
    EXPECT_EQ(read_registry_string("Custom Label"), "Blue CBR");
    EXPECT_EQ(read_registry_dword("Mileage", 0), 21450);
    EXPECT_EQ(read_registry_dword("Year", 0), 2005);
    EXPECT_EQ(open.frame->current_session().donor_purchase_price, 1750.25_usd);
    EXPECT_EQ(open.frame->current_session().donor_speedo_mileage, 21455);
    EXPECT_NE(open.frame->kind(), page_kind::donor_panel);
    EXPECT_TRUE(open.frame->current_session().specifics.empty());
    EXPECT_TRUE(r.parts_page());

    // Back: the panel of the same donor vehicle, then Home's recent vehicles.
    open.back();
    ASSERT_TRUE(testing_support::wait_until([&] { return open.frame->kind() == page_kind::donor_panel; }));
    EXPECT_EQ(donor_fields_of(open.frame).name, "Blue CBR");
    open.back();
    ASSERT_TRUE(testing_support::wait_until([&] { return r.has("Blue CBR"); }));
    EXPECT_NE(open.frame->kind(), page_kind::donor_panel);
    EXPECT_TRUE(r.has("Add New..."));

    // The record as the server keeps it now: the price with its cents.
    r.press("Blue CBR");
    ASSERT_EQ(open.frame->kind(), page_kind::donor_panel);
    EXPECT_EQ(donor_box(open.frame, 1)->GetValue(), "1750.25");
}

// The whole road on the demo back end, by the pages themselves: vehicle,
// part and condition lead by Next to the listing page with the composed
// title; Back returns page by page.
TEST(WizardWindow, WalkTheRoadToTheListingPage)
{
    road_env env;
    open_frame open;
    road r{open};
    ASSERT_TRUE(r.to_demo_sportbike_parts());

    // The parts page lists the vehicle type's group; "ALL" lists every
    // template. The front brake caliper opens its variations first.
    auto grid = [&] { return dynamic_cast<icon_grid*>(open.frame->FindWindow("listCtrl")); };
    auto open_row = [&](const char* title) { open_part_row(*open.frame, title); };
    auto titles = [&] {
        std::vector<std::string> out;
        for (long i = 0; grid() && i < grid()->GetItemCount(); ++i)
            out.push_back(grid()->GetItemText(i).utf8_string());
        return out;
    };
    press_group(*open.frame, "ALL");
    const std::vector<std::string> every_part = titles();
    open_row("Front Brake Caliper");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Front Brake Caliper Left", "Front Brake Caliper Right"}));
    open_row("Front Brake Caliper Right");
    ASSERT_EQ(open.frame->current_session().chosen_part.value().title, "Front Brake Caliper Right");
    ASSERT_TRUE(wait_conditions_loaded(*open.frame));

    // Next wants a condition; with one ticked it hands over to the listing page.
    open.next();
    EXPECT_EQ(env.messages, std::vector<std::string>{"Please select a condition to continue."});
    env.messages.clear();
    conditions_lists::tick(conditions_list_of(*open.frame), "Good");
    conditions_lists::tick(tags_list_of(*open.frame), "Aftermarket");
    const wxArrayInt ticked = conditions_list_of(*open.frame)->checked_rows();
    open.next();
    EXPECT_TRUE(env.messages.empty());
    EXPECT_EQ(open.listing_text(true), "Aftermarket Honda CBR600RR ABS Front Right Brake Caliper");
    EXPECT_EQ(conditions_list_of(*open.frame), nullptr);
    EXPECT_EQ(open.frame->current_session().condition.title, "Good");

    // Back, page by page.
    open.back();   // listing -> conditions, with the same rows ticked
    ASSERT_NE(conditions_list_of(*open.frame), nullptr);
    const wxArrayInt again = conditions_list_of(*open.frame)->checked_rows();
    EXPECT_EQ(std::vector<int>(again.begin(), again.end()), std::vector<int>(ticked.begin(), ticked.end()));
    open.back();   // conditions -> the part's variations
    EXPECT_FALSE(open.frame->current_session().chosen_part);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Front Brake Caliper Left", "Front Brake Caliper Right"}));
    open.back();   // variations -> every part
    EXPECT_TRUE(open.frame->current_session().variation_titles.empty());
    EXPECT_EQ(titles(), every_part);
    open.back();   // parts -> submodels
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"--", "ABS"}));
    open.back();   // submodels -> models
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"CBR1000RR", "CBR600RR"}));
    open.back();   // models -> makes
    EXPECT_TRUE(r.has("Honda"));
    open.back();   // makes -> years
    EXPECT_TRUE(r.has("2004"));
    open.back();   // years -> home
    EXPECT_TRUE(r.has("My Vehicles"));
}

// One listing all the way on the demo back end: the road to the listing
// page, whose research proposes a price from both searches; pictures from a
// phone, the camera and the network camera; Next hands the listing to its
// upload, which reaches eBay's AddItem, the maker's report and the history.
TEST(WizardWindow, ListADemoPartAllTheWay)
{
    road_env env;
    testing_support::notice_recorder notices;
    auto camera_backend = std::make_shared<camsdk::fake_backend>();
    auto previous_backend = camsdk::set_backend(camera_backend);
    camera_backend->set_camera_count(1);
    write_registry_string("127.0.0.1", "CCAPI Host");
    write_registry_dword("CCAPI Port", env.standin.port());
    env.standin.server().put("camera hold ms", "200");
    set_my_paypal("payments@cedarflats.example");
    set_my_postal_code("97701");
    set_ebay_user("cedarflats_parts");
    set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));   // stored at sign-up
    // After the listing its eBay page opens; no tag is printed.
    write_registry_dword("Inventory Options", 1);
    std::vector<wxString> opened;
    const web_opener previous_opener = set_web_opener([&](const wxString& url) { opened.push_back(url); });
    ASSERT_TRUE(platform::create_folders(platform::photos_folder()));
    set_default_capture_port(0);   // the phone's port is any free one here
    {
        open_frame open;
        road r{open};
        ASSERT_TRUE(r.to_demo_sportbike_parts());
        press_group(*open.frame, "ALL");
        auto open_row = [&](const char* title) { open_part_row(*open.frame, title); };
        open_row("Front Brake Caliper");
        open_row("Front Brake Caliper Right");
        ASSERT_TRUE(wait_conditions_loaded(*open.frame));
        ASSERT_NE(conditions_list_of(*open.frame), nullptr);
        conditions_lists::tick(conditions_list_of(*open.frame), "Good");
        open.next();
        ASSERT_TRUE(testing_support::wait_until(
            [&] { return dynamic_cast<listing_page*>(open.frame->page_in_view()) != nullptr; }, 10000));
        auto* page = dynamic_cast<listing_page*>(open.frame->page_in_view());
        ASSERT_NE(page, nullptr);

        // The research fills both lists and proposes the price.
        ASSERT_TRUE(testing_support::wait_until([&] { return !page->form()->price_box()->GetValue().empty(); }));
        EXPECT_GT(page->research()->list(research_kind::active)->GetItemCount(), 1);
        EXPECT_GT(page->research()->list(research_kind::sold)->GetItemCount(), 1);

        // A phone posts a picture to the page's capture address.
        ASSERT_NE(page->capture(), nullptr);
        ASSERT_TRUE(page->capture()->running()) << page->capture()->failure();
        wxImage picture(64, 48);
        picture.SetRGB(wxRect(0, 0, 64, 48), 200, 40, 40);
        const std::string file = env.home.path() + "/phone.png";
        ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG));
        const std::string png = testing_support::read_file(file);
        httplib::Client phone("127.0.0.1", page->capture()->port());
        httplib::MultipartFormDataItems form{{"file", png, "phone.png", "image/png"}};
        auto posted = phone.Post("/" + HttpCaptureServer::token() + "/", form);
        ASSERT_TRUE(posted);
        EXPECT_EQ(posted->status, 200);
        // Nobody without the address gets in.
        auto refused = phone.Post("/", form);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 404);
        ASSERT_TRUE(testing_support::wait_until([&] { return page->photos()->pictures().size() == 1; }));

        // The camera on USB and the network camera.
        wait_for_camera_thread();
        camera_backend->queue_shot("USB.PNG", png);
        take_picture(true);
        // The network camera sends its pictures as JPEG.
        httplib::Client("127.0.0.1", env.standin.port())
            .Post("/standin/camera/shoot?name=NET.JPG", picture_files::jpeg_bytes(picture_files::quarters(64, 48)),
                  "image/jpeg");
        ASSERT_TRUE(testing_support::wait_until([&] { return page->photos()->pictures().size() == 3; }))
            << page->photos()->pictures().size();

        // A picture from a file, as "Add Pictures" adds it, up to the part's minimum.
        for (int n = 0;
             page->photos()->pictures().size() < static_cast<size_t>(open.frame->current_session().chosen_part->min_pictures);
             ++n) {
            const std::string another = env.home.path() + "/file" + std::to_string(n) + ".png";
            std::filesystem::copy_file(file, another, std::filesystem::copy_options::overwrite_existing);
            ASSERT_TRUE(page->photos()->add_picture(wxString::FromUTF8(another)));
        }

        // The seller picks a domestic service; Next: the listing goes to its
        // upload and the parts page follows.
        wxChoice* service = page->form()->shipping()->service_box(false, 0);
        ASSERT_NE(service, nullptr);
        for (unsigned i = 0; i < service->GetCount() && service->GetSelection() == wxNOT_FOUND; ++i)
            if (service->GetClientObject(i))
                service->SetSelection(static_cast<int>(i));
        ASSERT_NE(service->GetSelection(), wxNOT_FOUND) << service->GetCount() << " services";
        open.next();
        ASSERT_TRUE(testing_support::wait_until(
            [&] { return dynamic_cast<listing_page*>(open.frame->page_in_view()) == nullptr; }))
            << (notices.texts().empty() ? std::string() : notices.texts().back());
        EXPECT_FALSE(open.frame->current_session().chosen_part);
        EXPECT_TRUE(open.frame->current_session().pictures.empty());
        ASSERT_TRUE(testing_support::wait_until([&] { return !env.standin.server().received("/additem").empty(); }))
            << (notices.texts().empty() ? std::string() : notices.texts().front());
        bool added = false;
        for (const auto& call : env.standin.server().received("/ws/api.dll"))
            if (call.header("X-EBAY-API-CALL-NAME") == "AddItem") {
                added = true;
                EXPECT_NE(call.body.find("Front Brake Caliper"), std::string::npos);
                EXPECT_NE(call.body.find("<PictureURL>"), std::string::npos);
            }
        EXPECT_TRUE(added);
        EXPECT_FALSE(platform::reg_subkeys("History").empty());
        EXPECT_TRUE(testing_support::wait_until([] { return upload_threads_running() == 0; }));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_NE(opened[0].find("/itm/"), wxString::npos) << opened[0];
    }
    set_web_opener(previous_opener);
    set_default_capture_port(8008);
    pump_events();
    wait_for_camera_thread();
    camera_backend->wait_idle();
    camera::release_held();
    wait_for_camera_thread();
    camsdk::set_backend(previous_backend);
}

// The listing's UUID lives in the session from the listing page's first
// opening (or the history record it is sent again from) to its AddItem:
// Back to the conditions page and Next again build a new page, whose AddItem
// still carries it, so that eBay lists the part once. The next listing draws
// its own.
TEST(WizardWindow, BackAndNextKeepTheListingsUuidToItsAddItem)
{
    const std::string recorded = "0123456789abcdef0123456789abcdef";
    const struct {
        const char* what;
        bool try_again;
    } cases[] = {{"\"Try again\" of a record", true}, {"a new listing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        road_env env;
        set_my_paypal("seller@example.com");
        set_my_postal_code("97201");
        set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
        write_registry_dword("Inventory Options", 0);
        const wxString record = write_headlight_record();
        write_registry_string(("History\\" + record).utf8_string(), recorded, "uuid");
        open_frame open;
        mainframe& frame = *open.frame;
        if (c.try_again) {
            relist_from_history(frame, record);
            ASSERT_TRUE(testing_support::wait_until([&] { return frame.listing_in_view() != nullptr; }));
        } else {
            choose_vehicle_and_part(frame, "177945");
            conditions_lists lists;
            lists.build(frame);
            conditions_lists::tick(conditions_list_of(frame), "Good");
            open.next();
        }
        listing_page* first = frame.listing_in_view();
        ASSERT_NE(first, nullptr);
        const std::string uuid = first->session().listing_uuid;
        EXPECT_EQ(uuid.size(), 32u);
        if (c.try_again)
            EXPECT_EQ(uuid, recorded);

        open.back();
        ASSERT_TRUE(conditions_shown(frame));
        conditions_lists::tick(conditions_list_of(frame), "Good");
        open.next();
        listing_page* page = frame.listing_in_view();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->form()->shipping()->service_box(false, 0), nullptr);
        // The price, a service and the pictures the part and the settings ask for.
        page_work::ready_to_list(*page, frame.current_session().chosen_part->min_pictures, env.home.path());
        if (HasFatalFailure())
            return;
        open.next();
        ASSERT_TRUE(testing_support::wait_until([&] { return frame.listing_in_view() == nullptr; }));
        ASSERT_TRUE(testing_support::wait_until([] { return upload_threads_running() == 0; }));
        std::vector<std::string> sent;
        for (const auto& call : env.standin.server().received("/ws/api.dll"))
            if (call.header("X-EBAY-API-CALL-NAME") == "AddItem")
                sent.push_back(call.body);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NE(sent[0].find("<UUID>" + uuid + "</UUID>"), std::string::npos);
        EXPECT_TRUE(frame.current_session().listing_uuid.empty());   // the next listing draws its own
        pump_events();
    }
}

// "Try again", Back to the parts page and the same part chosen again is the
// same listing: its page keeps the record's UUID. Another part is another
// listing, with a UUID of its own.
TEST(WizardWindow, TheSamePartChosenAgainKeepsItsListingsUuid)
{
    const std::string recorded = "0123456789abcdef0123456789abcdef";
    road_env env;
    set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
    const wxString record = write_headlight_record();
    write_registry_string(("History\\" + record).utf8_string(), recorded, "uuid");
    open_frame open;
    mainframe& frame = *open.frame;
    relist_from_history(frame, record);
    ASSERT_TRUE(testing_support::wait_until([&] { return frame.listing_in_view() != nullptr; }));
    ASSERT_EQ(frame.listing_in_view()->session().listing_uuid, recorded);

    // Back to the parts page, a part chosen, its condition and Next: the UUID
    // of the listing page that opens.
    auto uuid_after_choosing = [&](const char* title) -> std::string {
        open.back();
        open.back();
        if (!frame.FindWindow("listCtrl"))
            return "no parts page";
        press_group(frame, "ALL");
        open_part_row(frame, title);
        if (!wait_conditions_loaded(frame))
            return "no conditions page";
        conditions_lists::tick(conditions_list_of(frame), "Good");
        open.next();
        listing_page* page = frame.listing_in_view();
        return page ? page->session().listing_uuid : "no listing page";
    };
    EXPECT_EQ(uuid_after_choosing("Headlight"), recorded);
    const std::string other = uuid_after_choosing("Muffler");
    EXPECT_NE(other, recorded);
    EXPECT_EQ(other.size(), 32u) << other;
    pump_events();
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

// --- leaving the listing page while Next assembles -------------------------------

namespace {

// Waits for the work started off the GUI thread, the GUI thread answering
// what that work asks of it meanwhile.
bool background_work_done()
{
    auto done = testing_support::bounded_async([] { platform::wait_for_background_work(); });
    return testing_support::wait_until(
        [&] { return done.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
}


using testing_support::question_answers;

// The main window on the listing page of the chosen part, its Next held
// where asked (held_listing_page).
struct listing_window {
    open_frame open;
    mainframe& frame = *open.frame;
    std::shared_ptr<held_next> hold = std::make_shared<held_next>();
    listing_page* page = nullptr;
    // The page as the test remembers it: a page built after it may take its address.
    testing_support::page_seen seen{nullptr};

    explicit listing_window(bool in_lookups)
    {
        choose_vehicle_and_part(frame, "177945");
        page = held_listing_page(frame, hold, in_lookups);
        seen = testing_support::page_seen(page);
    }
    // Next, until the assembly reached its hold.
    bool next()
    {
        open.next();
        return hold->has_reached();
    }
};

}

// Back and Home while Next assembles: before the assembly writes, they ask
// "Stop listing this part?"; Yes, and the page goes with nothing written,
// told or listed; No, and the listing goes on. Once it writes, the page
// stays (the status line says why) and the listing reaches its upload.
TEST(WizardWindow, BackAndHomeWhileNextAssemblesLoseNothing)
{
    wizard_env env;
    question_answers questions;
    for (const banner_tool tool : {banner_tool::back, banner_tool::home}) {
        SCOPED_TRACE(testing::Message() << "in the lookups, tool " << int(tool) << ", Yes");
        questions.asked.clear();
        questions.answers = {wxID_YES};
        listing_window w(true);
        auto& [open, frame, hold, page, seen] = w;
        ASSERT_TRUE(w.next());
        EXPECT_EQ(frame.GetStatusBar()->GetStatusText(), "Preparing the listing...");
        open.press(tool);
        EXPECT_FALSE(seen.in_view(frame));
        hold->release();
        background_work_done();
        pump_events();
        EXPECT_EQ(hold->told, 0);
        EXPECT_EQ(hold->uploads, 0);
        EXPECT_EQ(read_registry_string("Batch Name"), "");
        EXPECT_EQ(questions.asked, std::vector<std::string>{"Stop listing this part?"});
    }
    {
        SCOPED_TRACE("in the lookups, No");
        questions.asked.clear();
        questions.answers = {wxID_NO};
        listing_window w(true);
        auto& [open, frame, hold, page, seen] = w;
        ASSERT_TRUE(w.next());
        open.back();
        EXPECT_TRUE(seen.in_view(frame));
        hold->release();
        ASSERT_TRUE(testing_support::wait_until([&] { return hold->uploads == 1; }));
        ASSERT_TRUE(testing_support::wait_until([&] { return !seen.in_view(frame); }));
        EXPECT_EQ(hold->told, 1);
        EXPECT_EQ(questions.asked, std::vector<std::string>{"Stop listing this part?"});
        questions.asked.clear();
    }
    {
        SCOPED_TRACE("while it tells the stock number");
        listing_window w(false);
        auto& [open, frame, hold, page, seen] = w;
        ASSERT_TRUE(w.next());
        open.back();
        EXPECT_TRUE(seen.in_view(frame));
        EXPECT_EQ(frame.GetStatusBar()->GetStatusText(), "Handing the listing to its upload...");
        open.press(banner_tool::home);
        EXPECT_TRUE(seen.in_view(frame));
        hold->release();
        ASSERT_TRUE(testing_support::wait_until([&] { return hold->uploads == 1; }));
        ASSERT_TRUE(testing_support::wait_until([&] { return !seen.in_view(frame); }));
        EXPECT_EQ(hold->told, 1);
        EXPECT_FALSE(frame.current_session().chosen_part);
        EXPECT_TRUE(questions.asked.empty());
    }
}

// Back while the seller's picture edits are still queued asks once, and its
// answer holds: a Next waiting for the edits is dropped after a Yes (nothing
// is listed), and the page goes once the edits are in the files.
TEST(WizardWindow, BackWhileEditsAreQueuedAsksOnceAndItsAnswerHolds)
{
    wizard_env env;
    question_answers questions;
    const struct {
        const char* what;
        bool next_first;
        const char* question;
    } cases[] = {
        {"Next waiting for the edits", true, "Stop listing this part?"},
        {"typed, no Next", false, "Discard the changes to this listing?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        questions.asked.clear();
        questions.answers = {wxID_YES};
        listing_window w(false);
        auto& [open, frame, hold, page, seen] = w;
        std::filesystem::create_directories(platform::photos_folder());
        const std::string path = platform::photos_folder() + "/big.png";
        ASSERT_TRUE(wxImage(1600, 1200).SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
        page->photos()->add_picture(wxString::FromUTF8(path));
        ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));
        page->form()->title_box()->SetValue("Honda CBR600RR caliper, typed");
        page->photos()->focus(0);
        // Queued: its result comes through the event queue, which nothing
        // pumps until Back has been answered.
        page->photos()->rotate_selected(true);
        if (c.next_first)
            click_tool(frame, banner_tool::next);
        click_tool(frame, banner_tool::back);
        ASSERT_TRUE(testing_support::wait_until([&] { return !seen.in_view(frame); }));
        EXPECT_EQ(frame.kind(), page_kind::conditions);
        hold->release();
        background_work_done();
        pump_events();
        EXPECT_EQ(hold->uploads, 0);
        EXPECT_EQ(frame.current_session().pictures, std::vector<wxString>{wxString::FromUTF8(path)});
        EXPECT_EQ(questions.asked, std::vector<std::string>{c.question});
    }
}

// Home pressed while the listing is handed to its upload: the page stays
// until the hand-over has ended, then Home is carried out (not the page the
// hand-over leads to), and the waiting text goes with its wait.
TEST(WizardWindow, HomeDuringTheHandOverFollowsIt)
{
    wizard_env env;
    question_answers questions;
    open_frame open;
    mainframe& frame = *open.frame;
    choose_vehicle_and_part(frame, "177945");
    edit_session(frame)->vehicle.keywords = "Honda CBR600RR";   // the hand-over leads to the parts page
    auto hold = std::make_shared<held_next>();
    listing_page* page = held_listing_page(frame, hold, false);
    const testing_support::page_seen seen(page);
    click_tool(frame, banner_tool::next);
    ASSERT_TRUE(hold->has_reached());
    click_tool(frame, banner_tool::home);
    pump_events();
    EXPECT_TRUE(seen.in_view(frame));
    EXPECT_EQ(frame.GetStatusBar()->GetStatusText(), "Handing the listing to its upload...");
    hold->release();
    ASSERT_TRUE(testing_support::wait_until([&] { return hold->uploads == 1 && !seen.in_view(frame); }));
    ASSERT_TRUE(testing_support::wait_until([&] { return frame.kind() == page_kind::home; }));
    pump_events();
    EXPECT_EQ(frame.kind(), page_kind::home);
    EXPECT_FALSE(frame.current_session().chosen_part);
    EXPECT_EQ(frame.GetStatusBar()->GetStatusText(), "");
    EXPECT_TRUE(questions.asked.empty());
}

// A Next waiting for the seller's queued picture edits is listing work: a
// close asks whether to close once the listing is done, and the window waits
// for the listing to reach its upload.
TEST(WizardWindow, ACloseWaitsForANextWaitingForPictureEdits)
{
    wizard_env env;
    question_answers questions;
    questions.answers = {wxID_YES};
    auto* frame = new mainframe;
    const wxWeakRef<wxWindow> window(frame);
    struct destroy_left {
        const wxWeakRef<wxWindow>& window;
        ~destroy_left()
        {
            if (window)
                window->Destroy();
            pump_events();
        }
    } left{window};
    pump_events();
    choose_vehicle_and_part(*frame, "177945");
    auto hold = std::make_shared<held_next>();
    listing_page* page = held_listing_page(*frame, hold, false);
    std::filesystem::create_directories(platform::photos_folder());
    const std::string path = platform::photos_folder() + "/big.png";
    ASSERT_TRUE(wxImage(1600, 1200).SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    page->photos()->add_picture(wxString::FromUTF8(path));
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));
    page->photos()->focus(0);
    page->photos()->rotate_selected(true);   // queued
    click_tool(*frame, banner_tool::next);
    ASSERT_TRUE(page->listing_requested());
    ASSERT_FALSE(page->assembling());
    EXPECT_FALSE(frame->Close());
    EXPECT_EQ(questions.asked,
              std::vector<std::string>{"A listing is still being prepared or uploaded.\nClose Partwright once it is done?"});
    ASSERT_TRUE(hold->has_reached());
    pump_events();
    EXPECT_TRUE(window);
    hold->release();
    ASSERT_TRUE(testing_support::wait_until([&] { return !window; }));
    EXPECT_EQ(hold->uploads, 1);
}

// Back takes the pictures along into the session; Close and Home on the
// conditions page then ask before the pictures go, and No keeps the page
// and the pictures.
TEST(WizardWindow, PicturesBackTookAlongAreNotDroppedWithoutAQuestion)
{
    wizard_env env;
    question_answers questions;
    const struct {
        const char* leaving;
        std::function<bool(mainframe&)> leave;   // true: the frame stayed
    } rows[] = {
        {"Close", [](mainframe& frame) { return !frame.Close(); }},
        {"Home",
         [](mainframe& frame) {
             click_tool(frame, banner_tool::home);
             return frame.kind() == page_kind::conditions;
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.leaving);
        questions.asked.clear();
        questions.answers = {wxID_NO};
        listing_window w(false);
        auto& [open, frame, hold, page, seen] = w;
        std::filesystem::create_directories(platform::photos_folder());
        const std::string path = platform::photos_folder() + "/kept.png";
        ASSERT_TRUE(wxImage(60, 40).SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
        page->photos()->add_picture(wxString::FromUTF8(path));
        ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));
        click_tool(frame, banner_tool::back);
        ASSERT_TRUE(testing_support::wait_until([&] { return !seen.in_view(frame); }));
        ASSERT_EQ(frame.kind(), page_kind::conditions);
        EXPECT_TRUE(questions.asked.empty());   // the pictures went along
        hold->release();
        // Left without a question, the window and the pictures are gone.
        ASSERT_TRUE(r.leave(frame));
        EXPECT_EQ(questions.asked, std::vector<std::string>{"Discard the pictures taken for this listing?"});
        EXPECT_EQ(frame.current_session().pictures, std::vector<wxString>{wxString::FromUTF8(path)});
        background_work_done();
        pump_events();
    }
}

// While Next prepares the listing, the photo list and the form are held as
// Next checked them (neither takes input; a picture deleted meanwhile stays),
// and the upload gets the checked pictures.
TEST(WizardWindow, WhatIsListedIsWhatNextChecked)
{
    wizard_env env;
    question_answers questions;
    listing_window w(true);
    auto& [open, frame, hold, page, seen] = w;
    std::filesystem::create_directories(platform::photos_folder());
    std::vector<wxString> checked;
    for (const char* name : {"a.png", "b.png"}) {
        const std::string path = platform::photos_folder() + "/" + name;
        ASSERT_TRUE(wxImage(60, 40).SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
        checked.push_back(wxString::FromUTF8(path));
    }
    page->photos()->add_pictures(checked);
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));
    ASSERT_TRUE(w.next());
    EXPECT_FALSE(page->photos()->IsEnabled());
    EXPECT_FALSE(page->form()->IsEnabled());
    page->photos()->select(0, true);
    page->photos()->delete_selected();
    EXPECT_EQ(page->photos()->pictures(), checked);
    hold->release();
    ASSERT_TRUE(testing_support::wait_until([&] { return hold->uploads == 1; }));
    ASSERT_TRUE(testing_support::wait_until([&] { return !seen.in_view(frame); }));
    ASSERT_EQ(hold->sessions.size(), 1u);
    EXPECT_EQ(hold->sessions[0].pictures, checked);
    ASSERT_EQ(hold->pictures.size(), 1u);
    EXPECT_EQ(hold->pictures[0], checked);
    EXPECT_TRUE(questions.asked.empty());
}

// "Try again" in the history asks what Back and Home ask before it replaces
// the listing page: a typed page or a Next under way stays after a No; after
// a Yes the Next is abandoned (nothing listed) and the record's page opens.
TEST(WizardWindow, TryAgainAsksBeforeItReplacesTheListingPage)
{
    wizard_env env;
    question_answers questions;
    const wxString record = write_headlight_record();
    {
        SCOPED_TRACE("typed");
        listing_window w(false);
        auto& [open, frame, hold, page, seen] = w;
        page->form()->title_box()->SetValue("Honda CBR600RR caliper, typed");
        questions.answers = {wxID_NO};
        relist_from_history(frame, record);
        EXPECT_TRUE(seen.in_view(frame));
        EXPECT_EQ(page->form()->title_box()->GetValue(), "Honda CBR600RR caliper, typed");
        EXPECT_EQ(questions.asked, std::vector<std::string>{"Discard the changes to this listing?"});
    }
    {
        SCOPED_TRACE("during Next");
        questions.asked.clear();
        listing_window w(true);
        auto& [open, frame, hold, page, seen] = w;
        ASSERT_TRUE(w.next());
        questions.answers = {wxID_NO, wxID_YES};
        relist_from_history(frame, record);
        EXPECT_TRUE(seen.in_view(frame));
        relist_from_history(frame, record);
        EXPECT_TRUE(testing_support::wait_until([&] { return !seen.in_view(frame); }));
        EXPECT_EQ(frame.kind(), page_kind::listing);
        hold->release();
        background_work_done();
        pump_events();
        EXPECT_EQ(hold->told, 0);
        EXPECT_EQ(hold->uploads, 0);
        EXPECT_EQ(questions.asked, std::vector<std::string>(2, "Stop listing this part?"));
    }
}

// Back and "Try again" build the page they lead to from a copy of the
// session, which becomes the window's with that page: when the page cannot
// be built (its data cannot be read), the page in view and the window's
// session stay exactly as they were, and the same step leads on once the
// data can be read again.
TEST(WizardWindow, BackAndTryAgainWhosePageFailsLeaveTheSession)
{
    road_env env;
    // The record's description names the seller's store, which the listing
    // page reads from eBay's stored reply.
    const wxString record = write_headlight_record();
    write_registry_string(("History\\" + record).utf8_string(), "Works, from $STORENAME.", "description");
    const wxString store = setting::store.get();
    auto unreadable = [&](const char* path) {
        standin::scripted_reply broken;
        broken.body = "<html>Server error</html>";
        env.standin.server().script("GET", path, broken);
    };
    auto parts_unreadable = [&] {
        reset_parts_for_tests();
        reset_database();
        unreadable("/parts.json");
    };
    auto vehicles_unreadable = [&] {
        reset_vehicles_for_tests();
        unreadable("/media/vehicles.json");
    };
    auto store_unreadable = [] { setting::store.set("<GetStoreResponse><Store>"); };
    auto back = [](mainframe& frame) { click_tool(frame, banner_tool::back); };
    auto try_again = [&](mainframe& frame) { relist_from_history(frame, record); };
    auto conditions_page = [](open_frame& open) {
        choose_vehicle_and_part(*open.frame, "177945");
        conditions_lists lists;
        lists.build(*open.frame);
    };
    auto variations_page = [](open_frame& open) {
        choose_vehicle_and_part(*open.frame, "177945");
        edit_session(*open.frame)->chosen_part.reset();
        edit_session(*open.frame)->variation_titles = split_list("Front Brake Caliper Left;Front Brake Caliper Right");
        edit_session(*open.frame)->specifics["Color"] = "Red";
        open->show_parts();
    };
    auto database_models_page = [](open_frame& open) {
        road r{open};
        for (const char* tile : {"Sportbike", "2005", "Honda"})
            r.press(tile);
    };
    struct row {
        const char* step;
        std::function<void(open_frame&)> to_page;
        std::function<void()> break_data;
        std::function<void(mainframe&)> press;
    } rows[] = {
        {"Back from the conditions page", conditions_page, parts_unreadable, back},
        {"Back from a part's variations", variations_page, parts_unreadable, back},
        {"Back from the models of the database road", database_models_page, vehicles_unreadable, back},
        {"Try again from the home page", [](open_frame&) {}, store_unreadable, try_again},
        {"Try again from the conditions page", conditions_page, store_unreadable, try_again},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.step);
        open_frame open;
        r.to_page(open);
        wxWeakRef<wxWindow> page(open->page_in_view());
        ASSERT_TRUE(page);
        const page_kind kind = open->kind();
        const std::string before = session_text(open->current_session());

        r.break_data();
        // What is read off the GUI thread tells its failure there.
        bool told = false;
        try {
            r.press(*open.frame);
        } catch (const std::exception&) {
            told = true;
        }
        if (!told)
            told = testing_support::wait_until([] { return !testing_support::take_handler_exceptions().empty(); });
        EXPECT_TRUE(told);
        pump_events();
        EXPECT_EQ(open->page_in_view(), page.get());
        EXPECT_EQ(open->kind(), kind);
        EXPECT_EQ(session_text(open->current_session()), before);

        env.standin.server().clear_scripts();
        setting::store.set(store);
        reset_parts_for_tests();
        reset_database();
        reset_vehicles_for_tests();
        r.press(*open.frame);
        EXPECT_TRUE(testing_support::wait_until([&] { return !page && open->page_in_view(); }));
        EXPECT_NE(session_text(open->current_session()), before);
        EXPECT_TRUE(background_work_done());
    }
}

// A submitted listing leads on from the window's session as it is when the
// listing reaches its upload (not as it was at Next): the assembly's model,
// no part and nothing of the listing, on the parts page of a vehicle with
// keywords. The listing page goes with its listing even when that next page
// cannot be built; the session then stays as it was.
TEST(WizardWindow, ASubmittedListingLeadsOnFromTheSessionOfThatMoment)
{
    wizard_env env;
    for (const bool parts_readable : {true, false}) {
        SCOPED_TRACE(parts_readable ? "parts page built" : "parts page fails");
        open_frame open;
        mainframe& frame = *open.frame;
        choose_vehicle_and_part(frame, "177945");
        edit_session(frame)->vehicle.keywords = "cbr600rr";
        auto hold = std::make_shared<held_next>();
        wxWeakRef<wxWindow> page(held_listing_page(frame, hold, false));
        open.next();
        ASSERT_TRUE(hold->has_reached());
        // Meanwhile the window's session has changed.
        edit_session(frame)->part_group = "Brakes";
        edit_session(frame)->specifics["Color"] = "Red";
        const std::string before = session_text(frame.current_session());
        testing_support::take_handler_exceptions();
        if (!parts_readable) {
            reset_parts_for_tests();
            reset_database();
            standin::scripted_reply broken;
            broken.body = "<html>Server error</html>";
            env.standin.server().script("GET", "/parts.json", broken);
        }
        hold->release();
        ASSERT_TRUE(testing_support::wait_until([&] { return hold->uploads == 1 && !page; }));
        EXPECT_TRUE(background_work_done());
        pump_events();
        const listing_session& now = frame.current_session();
        if (parts_readable) {
            EXPECT_EQ(frame.kind(), page_kind::parts);
            EXPECT_EQ(now.part_group, "Brakes");
            EXPECT_EQ(now.vehicle.keywords, "cbr600rr");
            EXPECT_FALSE(now.chosen_part);
            EXPECT_TRUE(now.specifics.empty());
            EXPECT_TRUE(now.pictures.empty());
            EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
        } else {
            EXPECT_EQ(frame.page_in_view(), nullptr);
            EXPECT_EQ(session_text(now), before);
            EXPECT_EQ(testing_support::take_handler_exceptions().size(), 1u);
            env.standin.server().clear_scripts();
            reset_parts_for_tests();
            reset_database();
        }
    }
}

// What the seller typed on the listing page is discarded only after a Yes,
// on Back, Home and closing the window alike.
TEST(WizardWindow, LeavingATypedListingAsksFirst)
{
    wizard_env env;
    question_answers questions;
    open_frame open;
    mainframe& frame = *open.frame;
    choose_vehicle_and_part(frame, "177945");
    auto hold = std::make_shared<held_next>();
    listing_page* page = held_listing_page(frame, hold, false);
    const testing_support::page_seen seen(page);
    // Untouched: Back asks nothing.
    open.back();
    EXPECT_FALSE(seen.in_view(frame));
    EXPECT_TRUE(questions.asked.empty());

    page = held_listing_page(frame, hold, false);
    const testing_support::page_seen typed(page);
    page->form()->title_box()->SetValue("Honda CBR600RR caliper, typed");
    for (banner_tool tool : {banner_tool::back, banner_tool::home}) {
        questions.answers = {wxID_NO};
        open.press(tool);
        EXPECT_TRUE(typed.in_view(frame)) << int(tool);
    }
    questions.answers = {wxID_NO};
    EXPECT_FALSE(frame.Close());
    EXPECT_TRUE(typed.in_view(frame));
    ASSERT_EQ(questions.asked.size(), 3u);
    for (const std::string& text : questions.asked)
        EXPECT_EQ(text, "Discard the changes to this listing?");
    questions.answers = {wxID_YES};
    open.press(banner_tool::home);
    EXPECT_FALSE(typed.in_view(frame));
}

// Pictures taken or added are the seller's work: with pictures on the page
// and nothing typed, closing the window and Home ask too; Back, which takes
// the pictures along to the page before, does not.
TEST(WizardWindow, LeavingWithPicturesOnlyAsksWhereThePicturesWouldGo)
{
    wizard_env env;
    question_answers questions;
    open_frame open;
    mainframe& frame = *open.frame;
    choose_vehicle_and_part(frame, "177945");
    auto hold = std::make_shared<held_next>();
    listing_page* page = held_listing_page(frame, hold, false);
    const testing_support::page_seen seen(page);
    wxImage picture(64, 48);
    picture.SetRGB(wxRect(0, 0, 64, 48), 40, 90, 200);
    const std::string file = env.home.path() + "/added.png";
    ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(page->photos()->add_picture(wxString::FromUTF8(file)));
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));
    ASSERT_EQ(page->photos()->pictures().size(), 1u);
    EXPECT_FALSE(page->form()->edited());

    questions.answers = {wxID_NO};
    EXPECT_FALSE(frame.Close());
    EXPECT_TRUE(seen.in_view(frame));
    questions.answers = {wxID_NO};
    open.press(banner_tool::home);
    EXPECT_TRUE(seen.in_view(frame));
    ASSERT_EQ(questions.asked.size(), 2u);
    for (const std::string& text : questions.asked)
        EXPECT_EQ(text, "Discard the changes to this listing?");

    wxWeakRef<wxWindow> left(page);
    open.press(banner_tool::back);
    ASSERT_TRUE(testing_support::wait_until([&] { return !left || !seen.in_view(frame); }));
    EXPECT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(frame.current_session().pictures.size(), 1u);
}

// Closing the window while a listing is being prepared asks, and the window
// closes only once the listing has reached its upload.
TEST(WizardWindow, ClosingDuringNextWaitsForTheListing)
{
    wizard_env env;
    question_answers questions;
    auto* frame = new mainframe;
    wxWeakRef<wxWindow> window(frame);
    pump_events();
    choose_vehicle_and_part(*frame, "177945");
    auto hold = std::make_shared<held_next>();
    held_listing_page(*frame, hold, false);
    click_tool(*frame, banner_tool::next);
    ASSERT_TRUE(hold->has_reached());
    // No: the window stays, the work goes on.
    questions.answers = {wxID_NO};
    frame->Close();
    pump_events();
    ASSERT_TRUE(window);
    questions.answers = {wxID_YES};
    frame->Close();
    pump_events();
    ASSERT_TRUE(window);
    ASSERT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(questions.asked[0], "A listing is still being prepared or uploaded.\nClose Partwright once it is done?");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "Partwright closes once the listing is uploaded.");
    hold->release();
    ASSERT_TRUE(testing_support::wait_until([&] { return !window; }));
    EXPECT_EQ(hold->uploads, 1);
    EXPECT_EQ(questions.asked.size(), 2u);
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
