// The conditions page's specifics rows under a display, against the
// stand-in: the maker's suggestions and eBay's aspects as they arrive (late,
// failed, or for a page that is gone), and what Next takes from the rows.
#include "app/conditionspageenv.h"
#include "controls/checklist.h"
#include "app/mainframe.h"
#include "app/openframe.h"
#include "app/conditionspagetest.h"
#include "app/taglistmenu.h"
#include "platform/weblinks.h"
#include "core/cataloguereset.h"
#include "core/mpndatabase.h"
#include "core/partstore.h"
#include "core/settings.h"
#include "core/tagjson.h"
#include "core/taglists.h"
#include "editors/dialogdriver.h"
#include "editors/edittag.h"
#include "core/cataloguestores.h"
#include "platform/background.h"
#include "core/users.h"
#include "editors/fitment.h"
#include "listing/specificaspects.h"
#include "support/pageseen.h"
#include "support/gtkcriticals.h"
#include "support/guiprobe.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/stalledserver.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace conditions_page_test {

namespace {

std::vector<std::string> items_of(const wxComboBox* box)
{
    std::vector<std::string> out;
    for (const wxString& s : box->GetStrings())
        out.push_back(s.utf8_string());
    return out;
}

void pick(wxComboBox* box, const wxString& text)
{
    box->ChangeValue(text);
    wxCommandEvent event(wxEVT_COMBOBOX, box->GetId());
    event.SetEventObject(box);
    event.SetString(text);
    box->GetEventHandler()->ProcessEvent(event);
}

const std::vector<std::string> demo_aspect_names = {
    "Brand", "Country/Region of Manufacture", "Features", "Fitment Type", "Friction Material", "Number of Pieces", "Placement on Vehicle", "Warranty", "Assembly", "Retail Price"};

}

TEST(ConditionsPage, DemoPartShowsItsListsAndSuggestions)
{
    conditions_env env;
    open_frame frame;
    ASSERT_NO_FATAL_FAILURE(show_caliper_conditions(frame));

    EXPECT_EQ(frame->GetTitle(), "Partwright: Honda CBR600RR/CBR600RR ABS 2003-2006/2007-2012 Front Brake Caliper");
    ASSERT_NE(conditions_list_of(*frame.frame), nullptr);
    ASSERT_NE(dynamic_cast<conditionspage*>(frame->page_in_view()), nullptr);
    // The part's first default condition; entries without a group stay
    // listed although the part names only "Brakes" as its tag group.
    EXPECT_EQ(rows_of(conditions_list_of(*frame.frame)),
              (std::vector<std::string>{"Excellent *", "Fair", "For parts", "Good", "New old stock", "Rebuilt"}));
    EXPECT_EQ(rows_of(tags_list_of(*frame.frame)), (std::vector<std::string>{"Aftermarket", "Complete", "OEM"}));
    EXPECT_EQ(rows_of(damages_list_of(*frame.frame)), std::vector<std::string>{});
    EXPECT_NE(box_labelled(frame->page_in_view(), "Show all groups"), nullptr);

    // Members' rows, the maker's rows with their retail price, the template's.
    EXPECT_EQ(check_labels(*frame.frame),
              (std::vector<std::string>{"MPN - Left: 45150-MEE-013", "MPN - Right: 45100-MEE-013", "Brand: Tokico",
                                        "MPN - Front Left, Tokico: 45150-MEE-023", "Retail Price: 289.99",
                                        "MPN - Front Right, Tokico: 45100-MEE-023", "Placement on Vehicle: Front",
                                        "Type: Caliper"}));
    EXPECT_NE(box_labelled(conditions_shown(*frame.frame)->controls_for_tests().middle, "MEMBER SUGGESTED"), nullptr);
    EXPECT_NE(box_labelled(conditions_shown(*frame.frame)->controls_for_tests().middle, "PARTWRIGHT SUGGESTED"), nullptr);
    EXPECT_EQ(conditions_shown(*frame.frame)->suggested_mpns().size(), 2u);
    const auto asked = env.standin.server().received("/partwright-suggested/");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].target, "/partwright-suggested/?make=Honda&model=CBR600RR&year=2004&part=Front%20Brake%20Caliper");

    // One empty specifics row, whose names come from the category's aspects.
    ASSERT_EQ(specific_rows(*frame.frame).size(), 1u);
    EXPECT_TRUE(wait_until([&] { return specific_rows(*frame.frame)[0].name->GetCount() > 0; }));
    EXPECT_EQ(items_of(specific_rows(*frame.frame)[0].name), demo_aspect_names);
    EXPECT_TRUE(specific_rows(*frame.frame)[0].save->IsEnabled());

    // The member rows have no reference address: their magnifier is off. The
    // maker's rows search the web for their (encoded) number.
    std::vector<wxWindow*> member = row_windows(check_labelled(*frame.frame, "MPN - Left: 45150-MEE-013"));
    ASSERT_EQ(member.size(), 3u);
    EXPECT_FALSE(member[1]->IsEnabled());
    // "Fits: ..." until the member's fitment lookup answers.
    EXPECT_TRUE(wait_until([&] { return member[2]->GetLabel() != "Fits: ..."; }));
    EXPECT_EQ(member[2]->GetLabel(), "Fits: 4");
    std::vector<wxWindow*> maker = row_windows(check_labelled(*frame.frame, "MPN - Front Left, Tokico: 45150-MEE-023"));
    ASSERT_EQ(maker.size(), 3u);
    press(maker[1]);
    EXPECT_EQ(env.opened, (std::vector<wxString>{"https://www.google.com/search?q=45150%2dMEE%2d023"}));

    // The section boxes tick their own rows.
    click(box_labelled(conditions_shown(*frame.frame)->controls_for_tests().middle, "PARTWRIGHT SUGGESTED"));
    EXPECT_EQ(check_labels(*frame.frame)[2], "Brand: Tokico");
    EXPECT_EQ(check_labels(*frame.frame)[3], "MPN - Front Left, Tokico: 45150-MEE-023 *");
    EXPECT_EQ(check_labels(*frame.frame)[5], "MPN - Front Right, Tokico: 45100-MEE-023 *");
    EXPECT_EQ(check_labels(*frame.frame)[6], "Placement on Vehicle: Front");
    click(box_labelled(conditions_shown(*frame.frame)->controls_for_tests().middle, "MEMBER SUGGESTED"));
    EXPECT_EQ(check_labels(*frame.frame)[0], "MPN - Left: 45150-MEE-013 *");
    EXPECT_EQ(check_labels(*frame.frame)[2], "Brand: Tokico *");

    EXPECT_TRUE(env.notices.texts().empty());
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
}

TEST(ConditionsPage, WithoutModelLineNoSuggestionsAndNoSaving)
{
    conditions_env env;
    open_frame frame;
    choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"), false);
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    EXPECT_TRUE(env.standin.server().received("/partwright-suggested/").empty());
    EXPECT_EQ(conditions_shown(*frame.frame)->suggested_mpns(), nlohmann::json::array());
    EXPECT_EQ(check_labels(*frame.frame), (std::vector<std::string>{"Placement on Vehicle: Front", "Type: Caliper"}));
    ASSERT_EQ(specific_rows(*frame.frame).size(), 1u);
    EXPECT_FALSE(specific_rows(*frame.frame)[0].save->IsEnabled());
}

// A failure of the suggestions is told once (an outage by its own notice),
// never shown as a part without suggestions.
TEST(ConditionsPage, FailedSuggestionsStillBuildTheWholePageAndAreToldOnce)
{
    conditions_env env;
    env.standin.server().script("GET", "/partwright-suggested/", {500, "oops", "text/plain", {}, -1});
    open_frame frame;
    ASSERT_NO_FATAL_FAILURE(show_caliper_conditions(frame));
    EXPECT_EQ(conditions_shown(*frame.frame)->suggested_mpns(), nlohmann::json::array());
    EXPECT_EQ(check_labels(*frame.frame).size(), 5u);   // two members' numbers, Brand, two template specifics
    EXPECT_EQ(box_labelled(conditions_shown(*frame.frame)->controls_for_tests().middle, "PARTWRIGHT SUGGESTED"), nullptr);
    ASSERT_EQ(specific_rows(*frame.frame).size(), 1u);
    EXPECT_NE(tags_list_of(*frame.frame), nullptr);
    ASSERT_EQ(env.notices.texts().size(), 1u);
    EXPECT_NE(env.notices.texts()[0].find("cannot be reached"), std::string::npos) << env.notices.texts()[0];

    env.standin.server().script("GET", "/partwright-suggested/", {200, "{\"not\":\"a list\"}", "application/json", {}, -1});
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    EXPECT_EQ(check_labels(*frame.frame).size(), 5u);
    ASSERT_EQ(env.notices.texts().size(), 2u);
    EXPECT_NE(env.notices.texts()[1].find("the part numbers it suggests were not loaded"), std::string::npos)
        << env.notices.texts()[1];
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
}

TEST(ConditionsPage, NextTakesTheChosenSpecifics)
{
    conditions_env env;
    open_frame frame;
    ASSERT_NO_FATAL_FAILURE(show_caliper_conditions(frame));
    click(check_labelled(*frame.frame, "MPN - Left: 45150-MEE-013"));
    click(check_labelled(*frame.frame, "MPN - Front Left, Tokico: 45150-MEE-023"));
    click(check_labelled(*frame.frame, "Retail Price: 289.99"));
    click(check_labelled(*frame.frame, "Type: Caliper"));
    auto rows = specific_rows(*frame.frame);
    ASSERT_EQ(rows.size(), 1u);
    type_into(rows[0].name, "Color");
    type_into(rows[0].value, "Black");
    rows = specific_rows(*frame.frame);
    ASSERT_EQ(rows.size(), 2u);   // typing into the last row added one
    type_into(rows[0].value, "Red");
    EXPECT_EQ(specific_rows(*frame.frame).size(), 2u);   // not the last row: none

    // What Next does with this page's rows: collect them into the page's
    // session (whose specifics went into the rows when they came).
    conditionspage* page = conditions_shown(*frame.frame);
    EXPECT_TRUE(page->context().session.specifics.empty());
    const std::set<wxString> chosen = page->collect_mpn_choices();
    EXPECT_EQ(chosen, (std::set<wxString>{"45150-MEE-013", "45150-MEE-023"}));
    EXPECT_EQ(page->context().session.specifics, (std::map<wxString, wxString>{{"Color", "Red"},
                                                               {"Manufacturer Part Name", "Left,45150-MEE-023"},
                                                               {"Manufacturer Part Number", "45150-MEE-013;45150-MEE-023"},
                                                               {"Retail Price", "289.99"},
                                                               {"Type", "Caliper"}}));

    // Back from the listing page: the same rows ticked again, the typed row back.
    listing_session back = page->context().session;
    back.condition_rows = {3};
    frame->show_conditions(back, false);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    EXPECT_EQ(rows_of(conditions_list_of(*frame.frame))[3], "Good *");
    EXPECT_EQ(rows_of(conditions_list_of(*frame.frame))[0], "Excellent");
    EXPECT_EQ(check_labels(*frame.frame),
              (std::vector<std::string>{"MPN - Left: 45150-MEE-013 *", "MPN - Right: 45100-MEE-013", "Brand: Tokico",
                                        "MPN - Front Left, Tokico: 45150-MEE-023 *", "Retail Price: 289.99 *",
                                        "MPN - Front Right, Tokico: 45100-MEE-023", "Placement on Vehicle: Front",
                                        "Type: Caliper *"}));
    rows = specific_rows(*frame.frame);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name->GetValue(), "Color");
    EXPECT_EQ(rows[0].value->GetValue(), "Red");
    EXPECT_TRUE(frame->current_session().specifics.empty());
}

TEST(ConditionsPage, AssemblyRowCountsWhatEveryTickedNumberFits)
{
    conditions_env env;
    write_registry_dword("Year", 2009);
    open_frame frame;
    model crf;
    crf.make = "Honda";
    crf.ranges = {{"CRF450R", "", 2009, 2012}};
    choose(*frame.frame, crf, demo_part("Carburetor"));
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    EXPECT_EQ(check_labels(*frame.frame),
              (std::vector<std::string>{"MPN - : 16100-MEN-A71", "Brand: Keihin", "MPN - Carburetor Assembly: 16100-MEN-A72",
                                        "Retail Price: 899.95", "Assembly: Yes"}));
    std::vector<wxWindow*> assembly = row_windows(check_labelled(*frame.frame, "Assembly: Yes"));
    ASSERT_EQ(assembly.size(), 2u);
    EXPECT_EQ(assembly[1]->GetLabel(), "Fits: 0");
    click(check_labelled(*frame.frame, "MPN - : 16100-MEN-A71"));
    EXPECT_EQ(assembly[1]->GetLabel(), "Fits: 4");

    click(check_labelled(*frame.frame, "Assembly: Yes"));
    conditionspage* page = conditions_shown(*frame.frame);
    page->collect_mpn_choices();
    const auto& specifics = page->context().session.specifics;
    EXPECT_EQ(specifics.at("Assembly"), "Yes");
    // The old number of a ticked member's row joins the part numbers; an
    // empty variation name adds no name.
    EXPECT_EQ(specifics.at("Manufacturer Part Number"), "16100-MEN-A51;16100-MEN-A71");
    EXPECT_EQ(specifics.count("Manufacturer Part Name"), 0u);
}

TEST(ConditionsPage, SpecificRowsFilledWhenALateReplyArrives)
{
    conditions_env env;
    // eBay answers the aspects only when the test lets it.
    testing_support::stalled_server ebay;
    ebay.hold("/commerce/taxonomy/v1/category_tree/100/get_item_aspects_for_category",
              R"({"aspects":[{"localizedAspectName":"Side","aspectValues":[{"localizedValue":"Left"},{"localizedValue":"Right"}]},
                             {"localizedAspectName":"Brand","aspectValues":[{"localizedValue":"Acme"}]}]})");
    write_registry_string(wxString::FromUTF8(ebay.base_url()), "eBay URL");

    open_frame frame;
    choose(*frame.frame, cbr600rr(), test_widget());
    edit_session(*frame)->specifics = {{"Brand", "Acme"}};
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    auto rows = specific_rows(*frame.frame);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name->GetValue(), "Brand");
    // A row made while the answer is pending.
    type_into(rows[1].value, "x");
    rows = specific_rows(*frame.frame);
    ASSERT_EQ(rows.size(), 3u);
    pump_events();
    for (const specific_row& r : rows)
        EXPECT_NE(items_of(r.name).size(), 4u);

    ebay.release();
    ASSERT_TRUE(wait_until([&] {
        for (const specific_row& r : specific_rows(*frame.frame))
            if (r.name->GetCount() != 4)
                return false;
        return true;
    }));
    rows = specific_rows(*frame.frame);
    for (const specific_row& r : rows)
        EXPECT_EQ(items_of(r.name), (std::vector<std::string>{"Brand", "Side", "Assembly", "Retail Price"}));
    EXPECT_EQ(rows[0].name->GetValue(), "Brand");   // what the box showed stays
    EXPECT_EQ(rows[0].value->GetValue(), "Acme");

    // Picking a name offers its values; "Assembly" offers "Yes".
    pick(rows[2].name, "Side");
    EXPECT_EQ(items_of(rows[2].value), (std::vector<std::string>{"Left", "Right"}));
    pick(rows[2].name, "Assembly");
    EXPECT_EQ(items_of(rows[2].value), (std::vector<std::string>{"Yes"}));
    pick(rows[2].name, "Not an aspect");
    EXPECT_EQ(items_of(rows[2].value), (std::vector<std::string>{"Yes"}));

    // A later page of the category gets the kept aspects at once.
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    ASSERT_TRUE(wait_until([&] { return specific_rows(*frame.frame)[0].name->GetCount() == 4; }));
}

// The names of a specifics row arrive with eBay's aspects while the seller
// works in its name box: what the seller typed stays, and the seller types
// on where the caret was; a box the seller emptied stays empty; a box left
// alone keeps its text and offers the names.
TEST(ConditionsPage, ALateAnswerLeavesWhatTheSellerTyped)
{
    enum class seller { types_on, empties, leaves_alone };
    for (const seller edit : {seller::types_on, seller::empties, seller::leaves_alone}) {
        SCOPED_TRACE(testing::Message() << "seller " << int(edit));
        conditions_env env;
        testing_support::stalled_server ebay;
        ebay.hold("/commerce/taxonomy/v1/category_tree/100/get_item_aspects_for_category",
                  R"({"aspects":[{"localizedAspectName":"Side","aspectValues":[]},
                                 {"localizedAspectName":"Brand","aspectValues":[]}]})");
        write_registry_string(wxString::FromUTF8(ebay.base_url()), "eBay URL");
        open_frame frame;
        choose(*frame.frame, cbr600rr(), test_widget());
        edit_session(*frame)->specifics = {{"Brand", "Acme"}};
        frame->show_conditions(true);
        ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
        wxComboBox* box = specific_rows(*frame.frame).at(0).name;
        if (edit == seller::types_on) {
            box->SetValue("Sel");   // typed: the box's change event, the caret after the text
            box->SetInsertionPointEnd();
        } else if (edit == seller::empties) {
            box->SetValue("");
        }
        ebay.release();
        ASSERT_TRUE(wait_until([&] { return box->GetCount() == 4; }));
        pump_events();
        if (edit == seller::types_on) {
            box->WriteText("ler");   // the seller goes on typing
            EXPECT_EQ(box->GetValue(), "Seller");
        } else {
            EXPECT_EQ(box->GetValue(), edit == seller::empties ? "" : "Brand");
        }
    }
}

TEST(ConditionsPage, AReplyAfterTheWindowWentTouchesNothing)
{
    conditions_env env;
    testing_support::stalled_server ebay;
    ebay.hold("/commerce/taxonomy/v1/category_tree/100/get_item_aspects_for_category", R"({"aspects":[]})");
    write_registry_string(wxString::FromUTF8(ebay.base_url()), "eBay URL");
    {
        open_frame frame;
        choose(*frame.frame, cbr600rr(), test_widget());
        frame->show_conditions(true);
        ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    }
    ebay.release();
    // The answer arrives with no window to fill.
    wait_until([] { return false; }, 300);   // an absence has no condition: a while for a late handler to fail
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
}

// The maker's suggestions are asked off the GUI thread: the page is there at
// once with its lists and says that it waits; Next waits too; the rows come
// when the server answers, and an answer for a page that is gone is dropped.
TEST(ConditionsPage, RowsComeWhenTheMakersServerAnswers)
{
    conditions_env env;
    // From the stand-in, before the server below takes over.
    testing_support::off_gui_thread([] {
        get_mpn_parts();
        (void)get_condition_lists();
    });
    testing_support::stalled_server maker;
    maker.hold("/partwright-suggested/", R"([{"number":"W-1","name":"Widget"}])");
    write_registry_string(wxString::FromUTF8(maker.base_url()), "Server URL");

    open_frame frame;
    choose(*frame.frame, cbr600rr(), test_widget());
    edit_session(*frame)->specifics = {{"Color", "Red"}};
    frame->show_conditions(true);
    conditionspage* page = conditions_shown(*frame.frame);
    ASSERT_NE(page, nullptr);
    const testing_support::page_seen seen(page);
    EXPECT_FALSE(page->loaded());
    EXPECT_NE(page->FindWindow("loading"), nullptr);
    EXPECT_GT(conditions_list_of(*frame.frame)->GetCount(), 0u);
    pump_events();
    // Next waits for the rows; the page keeps what the earlier visit chose,
    // and the window's session stays as it was.
    conditions_list_of(*frame.frame)->Check(0);
    const std::string before = session_text(frame->current_session());
    click_tool(*frame, banner_tool::next);
    EXPECT_TRUE(seen.is(conditions_shown(*frame.frame)));
    EXPECT_EQ(page->choice().session.specifics, (std::map<wxString, wxString>{{"Color", "Red"}}));
    EXPECT_EQ(session_text(frame->current_session()), before);

    maker.release();
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    EXPECT_EQ(page->FindWindow("loading"), nullptr);
    EXPECT_EQ(check_labels(*frame.frame), (std::vector<std::string>{"MPN - Widget: W-1"}));
    const auto rows = specific_rows(*frame.frame);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name->GetValue(), "Color");
}

}  // namespace conditions_page_test
