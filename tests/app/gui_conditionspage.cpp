// The conditions page under a display, on the stand-in's demo catalogue:
// its lists and rows, the check lists by mouse and keyboard, the specifics
// rows with eBay's aspects, saving a row into the MPN database, and what Next
// takes from the page.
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
#include <future>
#include <string>
#include <vector>

using testing_support::pump_events;
using testing_support::wait_until;

namespace {

struct conditions_env {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::notice_recorder notices;
    std::vector<wxString> opened;
    web_opener previous_opener;

    conditions_env()
    {
        clean();
        write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
        write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
        set_ebay_access_token("seller-token");
        write_registry_dword("eBay Access Token Expires At", 2000000000);
        write_registry_dword("Year", 2004);
        previous_opener = set_web_opener([this](const wxString& url) { opened.push_back(url); });
    }
    ~conditions_env()
    {
        set_web_opener(previous_opener);
        clean();
        reset_users_for_tests();
    }
    static void clean()
    {
        reset_database();
        reset_parts_for_tests();
        reset_mpn_for_tests();
        forget_specific_aspects();
    }
};

model cbr600rr()
{
    model m;
    m.make = "Honda";
    m.title = "Honda CBR600RR";
    m.vehicle_type = "Sportbike";
    m.ranges = {{"CBR600RR", "", 2003, 2006}, {"CBR600RR", "ABS", 2007, 2012}};
    return m;
}

part demo_part(const char* title)
{
    // Downloaded off the GUI thread, as the program's windows load it.
    const std::vector<part> parts = testing_support::off_gui_thread([] { return *get_parts(false); });
    for (const part& p : parts)
        if (p.title == title)
            return p;
    ADD_FAILURE() << "no demo part " << title;
    return part();
}

// The vehicle, its first model line and the part, as navigation leaves them.
void choose(mainframe& frame, const model& m, const part& p, bool with_line = true)
{
    edit_session(frame)->set_current_model(m);
    if (with_line)
        edit_session(frame)->range = 0;
    edit_session(frame)->chosen_part = p;
}

std::vector<std::string> rows_of(const checklist* list)
{
    std::vector<std::string> out;
    for (unsigned n = 0; n < list->GetCount(); ++n) {
        std::string text = list->GetString(n).utf8_string();
        if (list->is_header(n))
            text = "[" + text + "]";
        else if (list->IsChecked(n))
            text += " *";
        out.push_back(text);
    }
    return out;
}

// The rows of the list whose entry can be hidden or deleted, with that entry
// of their menu.
std::vector<std::pair<int, tag_entry>> changeable_rows(const checklist* list, const std::vector<tag>& stored)
{
    std::vector<std::pair<int, tag_entry>> out;
    for (unsigned n = 0; n < list->GetCount(); ++n) {
        if (list->is_header(n))
            continue;
        for (tag_entry e : tag_menu_entries(find_tag(stored, list->row_hash(n))))
            if (e == tag_entry::hide || e == tag_entry::remove) {
                out.emplace_back(int(n), e);
                break;
            }
    }
    return out;
}

std::vector<std::string> check_labels(const mainframe& frame)
{
    std::vector<std::string> out;
    for (const wxCheckBox* box : conditions_shown(frame)->controls_for_tests().checks)
        out.push_back(box->GetLabel().utf8_string() + (box->GetValue() ? " *" : ""));
    return out;
}

wxCheckBox* box_labelled(wxWindow* parent, const wxString& label)
{
    for (wxWindow* child : parent->GetChildren())
        if (auto* box = dynamic_cast<wxCheckBox*>(child); box && box->GetLabel() == label)
            return box;
    return nullptr;
}

wxCheckBox* check_labelled(const mainframe& frame, const wxString& label)
{
    for (wxCheckBox* box : conditions_shown(frame)->controls_for_tests().checks)
        if (box->GetLabel() == label)
            return box;
    return nullptr;
}

// The windows of the row a box stands in (its horizontal sizer).
std::vector<wxWindow*> row_windows(wxCheckBox* box)
{
    std::vector<wxWindow*> out;
    if (wxSizer* row = box->GetContainingSizer())
        for (wxSizerItem* item : row->GetChildren())
            if (item->GetWindow())
                out.push_back(item->GetWindow());
    return out;
}

struct specific_row {
    wxComboBox* name;
    wxComboBox* value;
    wxBitmapButton* save;
};

std::vector<specific_row> specific_rows(const mainframe& frame)
{
    std::vector<specific_row> out;
    std::vector<wxWindow*> w;
    for (wxSizerItem* item : conditions_shown(frame)->controls_for_tests().specifics->GetChildren())
        w.push_back(item->GetWindow());
    for (size_t i = 0; i + 2 < w.size(); i += 3)
        out.push_back({dynamic_cast<wxComboBox*>(w[i]), dynamic_cast<wxComboBox*>(w[i + 1]),
                       dynamic_cast<wxBitmapButton*>(w[i + 2])});
    return out;
}

std::vector<std::string> items_of(const wxComboBox* box)
{
    std::vector<std::string> out;
    for (const wxString& s : box->GetStrings())
        out.push_back(s.utf8_string());
    return out;
}

void click(wxCheckBox* box)
{
    box->SetValue(!box->GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(box->GetValue() ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(event);
}

void press(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

void key(wxWindow* window, int code)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

void left_click(checklist* list, unsigned row)
{
    const wxRect rect = list->GetItemRect(row);
    wxMouseEvent event(wxEVT_LEFT_DOWN);
    event.SetPosition(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
    event.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(event);
}

// Types text into a combo box as the user would (a text event).
void type_into(wxComboBox* box, const wxString& text)
{
    box->SetValue(text);   // sends wxEVT_TEXT
}

void pick(wxComboBox* box, const wxString& text)
{
    box->ChangeValue(text);
    wxCommandEvent event(wxEVT_COMBOBOX, box->GetId());
    event.SetEventObject(box);
    event.SetString(text);
    box->GetEventHandler()->ProcessEvent(event);
}

// Answers modal dialogs in place of the user.
class dialog_answer : public wxModalDialogHook {
public:
    explicit dialog_answer(std::function<int(wxDialog*)> answer) : answer_(std::move(answer)) { Register(); }
    ~dialog_answer() override { Unregister(); }
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        ++shown;
        return answer_(dialog);
    }

private:
    std::function<int(wxDialog*)> answer_;
};

std::vector<wxTextCtrl*> text_fields(wxWindow* dialog)
{
    std::vector<wxTextCtrl*> out;
    for (wxWindow* child : dialog->GetChildren())
        if (auto* t = dynamic_cast<wxTextCtrl*>(child))
            out.push_back(t);
    return out;
}

// A category eBay has not been asked about in this process (the aspects are
// kept for the whole process).
wxString fresh_category()
{
    static int next = 900700;
    return wxString::Format("%d", ++next);
}

// A part of its own category, which no MPN data names.
part test_widget()
{
    part p;
    p.title = "Test Widget";
    p.category = fresh_category();
    return p;
}

const std::vector<std::string> demo_aspect_names = {
    "Brand", "Country/Region of Manufacture", "Features", "Fitment Type", "Friction Material", "Number of Pieces", "Placement on Vehicle", "Warranty", "Assembly", "Retail Price"};

}

TEST(ConditionsPage, DemoPartShowsItsListsAndSuggestions)
{
    conditions_env env;
    open_frame frame;
    choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));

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
    choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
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

TEST(ConditionsPage, ASecondConditionUnticksTheFirst)
{
    conditions_env env;
    open_frame frame;
    choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    checklist* list = conditions_list_of(*frame.frame);
    ASSERT_TRUE(list->IsChecked(0));
    left_click(list, 3);   // Good
    EXPECT_EQ(rows_of(list),
              (std::vector<std::string>{"Excellent", "Fair", "For parts", "Good *", "New old stock", "Rebuilt"}));
    left_click(list, 1);
    EXPECT_EQ(rows_of(list),
              (std::vector<std::string>{"Excellent", "Fair *", "For parts", "Good", "New old stock", "Rebuilt"}));
    // Clicking the ticked condition leaves none.
    left_click(list, 1);
    EXPECT_TRUE(list->checked_rows().empty());
    // Tags take any number of ticks.
    left_click(tags_list_of(*frame.frame), 0);
    left_click(tags_list_of(*frame.frame), 2);
    EXPECT_EQ(rows_of(tags_list_of(*frame.frame)), (std::vector<std::string>{"Aftermarket *", "Complete", "OEM *"}));
}

// The list that has the focus shows it from the first key: its first entry
// row is current at once, and the first Down goes on to the second.
TEST(ConditionsPage, TheFocusedListShowsItsRowBeforeTheFirstKey)
{
    conditions_env env;
    open_frame frame;
    frame->conditions_options().show_all_groups = true;
    frame->Show();
    frame->Raise();
    choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    checklist* conditions = conditions_list_of(*frame.frame);
    ASSERT_TRUE(testing_support::wait_until([&] { return wxWindow::FindFocus() == conditions; }));
    EXPECT_EQ(conditions->current_row(), 0);
    key(conditions, WXK_DOWN);
    EXPECT_EQ(conditions->current_row(), 1);

    // Another list, given the focus, shows its first entry row.
    checklist* tags = tags_list_of(*frame.frame);
    tags->SetFocus();
    ASSERT_TRUE(testing_support::wait_until([&] { return wxWindow::FindFocus() == tags; }));
    ASSERT_GE(tags->current_row(), 0);
    EXPECT_FALSE(tags->is_header(unsigned(tags->current_row())));
    for (int row = 0; row < tags->current_row(); ++row)
        EXPECT_TRUE(tags->is_header(unsigned(row)));
    // A click on a row makes that row current, not the first.
    checklist* damages = damages_list_of(*frame.frame);
    ASSERT_GE(damages->GetCount(), 2u);
    const unsigned second = damages->is_header(1) ? 2 : 1;
    left_click(damages, second);
    EXPECT_EQ(damages->current_row(), int(second));
}

TEST(ConditionsPage, KeyboardMovesAndToggles)
{
    conditions_env env;
    open_frame frame;
    frame->conditions_options().show_all_groups = true;
    choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    checklist* tags = tags_list_of(*frame.frame);
    ASSERT_EQ(rows_of(tags)[3], "[Body,Brakes,Suspension,Wheels]");
    std::vector<int> events;
    tags->Bind(wxEVT_CHECKLISTBOX, [&](wxCommandEvent& e) { events.push_back(e.GetInt()); });

    key(tags, WXK_DOWN);   // onto the first row
    EXPECT_EQ(tags->current_row(), 0);
    key(tags, WXK_SPACE);
    EXPECT_TRUE(tags->IsChecked(0));
    key(tags, WXK_DOWN);
    key(tags, WXK_DOWN);
    EXPECT_EQ(tags->current_row(), 2);
    key(tags, WXK_DOWN);   // passes over the header
    EXPECT_EQ(tags->current_row(), 4);
    key(tags, WXK_SPACE);
    key(tags, WXK_UP);     // back over the header
    EXPECT_EQ(tags->current_row(), 2);
    key(tags, WXK_END);
    EXPECT_EQ(tags->current_row(), static_cast<int>(tags->GetCount()) - 1);
    key(tags, WXK_HOME);
    key(tags, WXK_SPACE);  // untick the first again
    EXPECT_FALSE(tags->IsChecked(0));
    EXPECT_TRUE(tags->IsChecked(4));
    EXPECT_EQ(events, (std::vector<int>{0, 4, 0}));

    // Rows are one and a half times the usual height.
    const int usual = std::max(tags->GetCharHeight(), 13);
    EXPECT_GE(tags->GetItemRect(0).height, usual * 3 / 2);

    // A header row cannot be ticked.
    tags->toggle(3);
    tags->Check(3);
    EXPECT_FALSE(tags->IsChecked(3));

    // In the conditions list Space also unticks the other conditions.
    checklist* conditions = conditions_list_of(*frame.frame);
    key(conditions, WXK_DOWN);
    key(conditions, WXK_DOWN);
    key(conditions, WXK_SPACE);
    EXPECT_EQ(rows_of(conditions)[0], "Excellent");
    EXPECT_EQ(rows_of(conditions)[1], "Fair *");
    EXPECT_EQ(conditions->checked_rows().size(), 1u);
}

// The same through the display server's own keyboard and mouse.
TEST(ConditionsPage, RealKeysAndClicks)
{
    conditions_env env;
    open_frame frame;
    frame->SetSize(0, 0, 1200, 800);
    frame->Show();
    choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    checklist* tags = tags_list_of(*frame.frame);
    tags->SetFocus();
    ASSERT_TRUE(wait_until([&] { return wxWindow::FindFocus() == tags; }));
    wxUIActionSimulator input;
    // The focus shows on the first row: one Down reaches the second.
    input.Char(WXK_DOWN);
    input.Char(WXK_SPACE);
    EXPECT_TRUE(wait_until([&] { return tags->IsChecked(1); }));
    EXPECT_EQ(rows_of(tags), (std::vector<std::string>{"Aftermarket", "Complete *", "OEM"}));

    checklist* conditions = conditions_list_of(*frame.frame);
    const wxRect row = conditions->GetItemRect(2);
    input.MouseMove(conditions->ClientToScreen(wxPoint(row.x + 30, row.y + row.height / 2)));
    pump_events();
    input.MouseClick();
    EXPECT_TRUE(wait_until([&] { return conditions->IsChecked(2); }));
    EXPECT_EQ(conditions->checked_rows().size(), 1u);
    // A double click is two clicks.
    input.MouseDblClick();
    wait_until([] { return false; }, 300);   // the display server tells nothing when both clicks were handled
    EXPECT_TRUE(conditions->IsChecked(2));
}

TEST(ConditionsPage, NextTakesTheChosenSpecifics)
{
    conditions_env env;
    open_frame frame;
    choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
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

TEST(ConditionsPage, ShowAllGroupsKeepsWhatWasChosen)
{
    conditions_env env;
    open_frame frame;
    choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    left_click(conditions_list_of(*frame.frame), 3);   // Good instead of the default
    left_click(tags_list_of(*frame.frame), 2);         // OEM
    click(check_labelled(*frame.frame, "Brand: Tokico"));
    type_into(specific_rows(*frame.frame)[0].name, "Color");
    type_into(specific_rows(*frame.frame)[0].value, "Black");

    click(box_labelled(frame->page_in_view(), "Show all groups"));
    ASSERT_TRUE(wait_until([&] { return tags_list_of(*frame.frame) && tags_list_of(*frame.frame)->GetCount() > 3; }));
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    EXPECT_TRUE(frame->conditions_options().show_all_groups);
    EXPECT_EQ(rows_of(conditions_list_of(*frame.frame))[3], "Good *");
    EXPECT_EQ(conditions_list_of(*frame.frame)->checked_rows().size(), 1u);
    EXPECT_EQ(rows_of(tags_list_of(*frame.frame))[2], "OEM *");
    EXPECT_EQ(rows_of(tags_list_of(*frame.frame))[3], "[Body,Brakes,Suspension,Wheels]");
    EXPECT_EQ(check_labelled(*frame.frame, "Brand: Tokico")->GetValue(), true);
    EXPECT_EQ(specific_rows(*frame.frame)[0].value->GetValue(), "Black");
    EXPECT_TRUE(box_labelled(frame->page_in_view(), "Show all groups")->GetValue());
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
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
    testing_support::loopback_server ebay;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ebay.http().Get("/commerce/taxonomy/v1/category_tree/100/get_item_aspects_for_category",
                    [&, released](const httplib::Request&, httplib::Response& res) {
                        released.wait();
                        res.set_content(
                            R"({"aspects":[{"localizedAspectName":"Side","aspectValues":[{"localizedValue":"Left"},{"localizedValue":"Right"}]},
                                           {"localizedAspectName":"Brand","aspectValues":[{"localizedValue":"Acme"}]}]})",
                            "application/json");
                    });
    ebay.start();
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

    release.set_value();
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
    ebay.stop();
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
        testing_support::loopback_server ebay;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        ebay.http().Get("/commerce/taxonomy/v1/category_tree/100/get_item_aspects_for_category",
                        [released](const httplib::Request&, httplib::Response& res) {
                            released.wait();
                            res.set_content(R"({"aspects":[{"localizedAspectName":"Side","aspectValues":[]},
                                                           {"localizedAspectName":"Brand","aspectValues":[]}]})",
                                            "application/json");
                        });
        ebay.start();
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
        release.set_value();
        ASSERT_TRUE(wait_until([&] { return box->GetCount() == 4; }));
        pump_events();
        if (edit == seller::types_on) {
            box->WriteText("ler");   // the seller goes on typing
            EXPECT_EQ(box->GetValue(), "Seller");
        } else {
            EXPECT_EQ(box->GetValue(), edit == seller::empties ? "" : "Brand");
        }
        ebay.stop();
    }
}

TEST(ConditionsPage, AReplyAfterTheWindowWentTouchesNothing)
{
    conditions_env env;
    testing_support::loopback_server ebay;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ebay.http().Get("/commerce/taxonomy/v1/category_tree/100/get_item_aspects_for_category",
                    [&, released](const httplib::Request&, httplib::Response& res) {
                        released.wait();
                        res.set_content(R"({"aspects":[]})", "application/json");
                    });
    ebay.start();
    write_registry_string(wxString::FromUTF8(ebay.base_url()), "eBay URL");
    {
        open_frame frame;
        choose(*frame.frame, cbr600rr(), test_widget());
        frame->show_conditions(true);
        ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    }
    release.set_value();
    // The answer arrives with no window to fill.
    wait_until([] { return false; }, 300);   // an absence has no condition: a while for a late handler to fail
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
    ebay.stop();
}

TEST(ConditionsPage, SavingARowStoresItInTheMpnDatabase)
{
    conditions_env env;
    open_frame frame;
    choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    click(check_labelled(*frame.frame, "MPN - Right: 45100-MEE-013"));
    auto rows = specific_rows(*frame.frame);
    type_into(rows[0].name, "Color");
    type_into(rows[0].value, "Black");
    rows = specific_rows(*frame.frame);
    type_into(rows[1].name, "Brand");
    type_into(rows[1].value, "Nissin");
    press(rows[1].save);
    ASSERT_TRUE(wait_until([&] { return !env.standin.server().received("/mpn.json").empty(); }));
    // The page is rebuilt and shows the saved specific, ticked.
    ASSERT_TRUE(wait_until([&] { return check_labelled(*frame.frame, "Brand: Nissin") != nullptr; }));
    EXPECT_TRUE(check_labelled(*frame.frame, "Brand: Nissin")->GetValue());
    EXPECT_TRUE(check_labelled(*frame.frame, "MPN - Right: 45100-MEE-013")->GetValue());
    // The row that was not saved comes back as a row.
    rows = specific_rows(*frame.frame);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name->GetValue(), "Color");
    EXPECT_EQ(rows[0].value->GetValue(), "Black");
    {
        auto data = mpn_store().locked();
        const auto& specs = data->tree["front brake caliper"]["honda"]["cbr600rr"][""][2004].specifics;
        ASSERT_FALSE(specs.empty());
        EXPECT_EQ(specs.back().name, "Brand");
        EXPECT_EQ(specs.back().value, "Nissin");
    }
    ASSERT_TRUE(env.notices.wait_for(1));
    EXPECT_EQ(env.notices.notices()[0].kind, platform::notice_kind::notification);
    EXPECT_EQ(env.notices.notices()[0].text, "MPN added");

    // A part-number row asks for the variation; Cancel saves nothing.
    env.standin.server().clear_received();
    rows = specific_rows(*frame.frame);
    type_into(rows.back().name, "Manufacturer Part Number");
    type_into(rows.back().value, "45100-MEE-099");
    rows = specific_rows(*frame.frame);
    wxString shown_number;
    bool number_editable = true;
    {
        dialog_answer cancel([&](wxDialog* dialog) {
            EXPECT_EQ(dialog->GetTitle(), "Add Variation");
            const auto fields = text_fields(dialog);
            if (fields.size() == 4) {
                shown_number = fields[1]->GetValue();
                number_editable = fields[1]->IsEnabled();
            }
            return wxID_CANCEL;
        });
        press(rows[rows.size() - 2].save);
        EXPECT_EQ(cancel.shown, 1);
    }
    EXPECT_EQ(shown_number, "45100-MEE-099");
    EXPECT_FALSE(number_editable);
    pump_events();
    EXPECT_TRUE(env.standin.server().received("/mpn.json").empty());

    // OK with the fields filled saves the variation.
    {
        dialog_answer ok([&](wxDialog* dialog) {
            const auto fields = text_fields(dialog);
            fields[0]->SetValue("Right, late");
            fields[3]->SetValue("https://example.com/parts/45100-MEE-099");
            return dialog->Validate() && dialog->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
        });
        press(rows[rows.size() - 2].save);
    }
    ASSERT_TRUE(wait_until([&] { return !env.standin.server().received("/mpn.json").empty(); }));
    ASSERT_TRUE(wait_until([&] { return check_labelled(*frame.frame, "MPN - Right, late: 45100-MEE-099") != nullptr; }));
    // Its reference address opens from the row.
    const auto row = row_windows(check_labelled(*frame.frame, "MPN - Right, late: 45100-MEE-099"));
    ASSERT_EQ(row.size(), 3u);
    ASSERT_TRUE(row[1]->IsEnabled());
    press(row[1]);
    EXPECT_EQ(env.opened.back(), "https://example.com/parts/45100-MEE-099");
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
}

// The part's MPN entries could not be loaded (the server answered 500) and
// the seller saves a row: the entries are loaded first, and the saved entry
// is the server's with the row added; when they still cannot be loaded
// nothing is sent (the server's entry is never replaced by the row alone)
// and the seller is told (a refusal in these words; an outage by the
// outage's one notice, as the fault matrix checks).
TEST(ConditionsPage, ARowSavedOntoEntriesNeverLoadedLoadsThemFirst)
{
    const struct {
        const char* server;
        int status;         // of the failed loads
        int failed_loads;   // answered so before the server answers
        bool saved;
    } rows[] = {
        {"answers the second time", 500, 1, true},
        {"still refuses", 404, -1, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.server);
        conditions_env env;
        env.standin.server().script("GET", "/media/mpn/by-part/front brake caliper.json",
                                    {r.status, "boom", "text/plain", {}, r.failed_loads});
        open_frame frame;
        choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
        frame->show_conditions(true);
        ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
        EXPECT_EQ(check_labelled(*frame.frame, "MPN - Right: 45100-MEE-013"), nullptr);   // nothing loaded
        auto rows_shown = specific_rows(*frame.frame);
        type_into(rows_shown[0].name, "Brand");
        type_into(rows_shown[0].value, "Nissin");
        press(rows_shown[0].save);
        if (r.saved) {
            ASSERT_TRUE(wait_until([&] { return !env.standin.server().received("/mpn.json").empty(); }));
            const std::string sent = env.standin.server().received("/mpn.json")[0].files.at("mpn");
            EXPECT_NE(sent.find("45100-MEE-013"), std::string::npos) << sent;   // the server's entry, kept
            EXPECT_NE(sent.find("Nissin"), std::string::npos) << sent;
        } else {
            ASSERT_TRUE(wait_until([&] {
                for (const std::string& t : env.notices.texts())
                    if (t.find("The row was not saved to the MPN database.") != std::string::npos)
                        return true;
                return false;
            }));
            pump_events();
            EXPECT_TRUE(env.standin.server().received("/mpn.json").empty());
        }
    }
}

// Built in a shown window from 1024x768 up (and in the 819x614 window the
// program first opens on a 1024x768 screen without a window manager), every row gets at least the room
// it needs (GTK reports no widget squeezed below its size), and every button
// of the middle column (Fits, the number searches, the specifics' save
// buttons) is on the column or reached by scrolling it.
TEST(ConditionsPage, ShownPageGivesEveryRowItsRoom)
{
    conditions_env env;
    open_frame frame;
    testing_support::gtk_criticals criticals;
    ASSERT_TRUE(criticals.watching());
    for (const wxSize size : {wxSize(1200, 800), wxSize(1024, 768), wxSize(819, 614)}) {
        frame->SetSize(wxRect(wxPoint(0, 0), size));
        frame->Show();
        pump_events();
        choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
        edit_session(*frame)->specifics = {{"Color", "Red"}};
        frame->show_conditions(true);
        ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
        ASSERT_TRUE(testing_support::wait_for_drawn_frames(frame.frame));

        wxScrolledWindow* column = conditions_shown(*frame.frame)->controls_for_tests().middle;
        const wxSize seen = column->GetClientSize();
        const wxSize whole = column->GetVirtualSize();
        int step_x = 0, step_y = 0;
        column->GetScrollPixelsPerUnit(&step_x, &step_y);
        EXPECT_TRUE(whole.x <= seen.x || step_x > 0) << size.x;
        EXPECT_TRUE(whole.y <= seen.y || step_y > 0) << size.x;
        int buttons = 0;
        for (wxWindow* child : column->GetChildren()) {
            if (!dynamic_cast<wxButton*>(child) && !dynamic_cast<wxBitmapButton*>(child))
                continue;
            ++buttons;
            int x = 0, y = 0;
            column->CalcUnscrolledPosition(child->GetPosition().x, child->GetPosition().y, &x, &y);
            EXPECT_LE(x + child->GetSize().x, whole.x) << size.x << " " << child->GetLabel();
            EXPECT_LE(y + child->GetSize().y, whole.y) << size.x << " " << child->GetLabel();
        }
        EXPECT_GE(buttons, 8);
    }
    EXPECT_EQ(criticals.messages(), std::vector<std::string>{});
}

// A click on a tag ticks it where it is: the middle column does not scroll
// the list to its top when the list takes the focus.
TEST(ConditionsPage, TickingATagKeepsItsRowUnderThePointer)
{
    conditions_env env;
    open_frame frame;
    frame->SetSize(0, 0, 1024, 768);
    frame->Show();
    choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
    frame->conditions_options().show_all_groups = true;   // a long tag list
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    ASSERT_TRUE(testing_support::wait_for_drawn_frames(frame.frame));
    wxScrolledWindow* column = conditions_shown(*frame.frame)->controls_for_tests().middle;
    checklist* tags = tags_list_of(*frame.frame);
    ASSERT_GT(tags->GetCount(), 6u);
    // Scrolled so that the list's top is above the column's view.
    column->Scroll(0, tags->GetPosition().y / 9 + 3);
    pump_events();
    ASSERT_LT(tags->GetPosition().y, 0);
    const unsigned row = [&] {
        for (unsigned n = 0; n < tags->GetCount(); ++n) {
            const wxRect r = tags->GetItemRect(n);
            const int top = tags->GetPosition().y + r.y;
            if (!tags->is_header(n) && top > 0 && top + r.height < column->GetClientSize().y)
                return n;
        }
        return 0u;
    }();
    ASSERT_NE(row, 0u);
    const wxRect rect = tags->GetItemRect(row);
    const wxPoint at = tags->ClientToScreen(wxPoint(rect.x + 30, rect.y + rect.height / 2));
    wxUIActionSimulator input;
    input.MouseMove(at);
    pump_events();
    input.MouseClick();
    ASSERT_TRUE(wait_until([&] { return tags->IsChecked(row); }));
    wait_until([] { return false; }, 200);   // an absence has no condition: a while in which the column must not scroll
    const wxRect after = tags->GetItemRect(row);
    EXPECT_EQ(tags->ClientToScreen(wxPoint(after.x + 30, after.y + after.height / 2)), at);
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
    testing_support::loopback_server maker;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    maker.http().Get("/partwright-suggested/", [released](const httplib::Request&, httplib::Response& res) {
        released.wait();
        res.set_content(R"([{"number":"W-1","name":"Widget"}])", "application/json");
    });
    maker.start();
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

    release.set_value();
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    EXPECT_EQ(page->FindWindow("loading"), nullptr);
    EXPECT_EQ(check_labels(*frame.frame), (std::vector<std::string>{"MPN - Widget: W-1"}));
    const auto rows = specific_rows(*frame.frame);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name->GetValue(), "Color");
    maker.stop();
}

namespace {

// A maker's server that holds its answers until the test lets them go (at
// most a minute, so that a program that waits for it on the GUI thread
// fails the test instead of hanging it: a GUI thread that waited is held
// far longer than any bound below, a free one only by the machine's load). It notes when a held request came.
struct held_server {
    testing_support::loopback_server http;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> asked{false};
    std::atomic<std::chrono::steady_clock::rep> asked_at{0};

    // Answers GET path (a pattern) with body once let go.
    void hold(const std::string& path, std::string body)
    {
        http.http().Get(path, [this, body](const httplib::Request&, httplib::Response& res) {
            asked_at = std::chrono::steady_clock::now().time_since_epoch().count();
            asked = true;
            released.wait_for(std::chrono::seconds(60));
            res.set_content(body, "application/json");
        });
    }
    void answer(const std::string& path, std::string body)
    {
        http.http().Get(path, [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "application/json");
        });
    }
    // How long the GUI thread took to notice the held request: short when
    // it was free meanwhile.
    std::chrono::milliseconds noticed_after() const
    {
        const auto at = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(asked_at.load()));
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - at);
    }
    void let_go()
    {
        if (!let_gone) {
            let_gone = true;
            release.set_value();
        }
    }
    ~held_server()
    {
        let_go();
        http.stop();
    }
    bool let_gone = false;
};

// Whether the GUI thread runs queued work within a fault deadline (a GUI
// thread held by a request would not run it before the request ends).
bool gui_thread_free()
{
    bool ran = false;
    wxTheApp->CallAfter([&ran] { ran = true; });
    return wait_until([&] { return ran; });
}

}

// The members' entries of the part (the MPN database on the maker's server)
// are read off the GUI thread: the page is there at once and says that it
// waits, the window keeps answering, and the member rows come when the
// server answers.
TEST(ConditionsPage, MembersEntriesAreReadOffTheGuiThread)
{
    conditions_env env;
    testing_support::off_gui_thread(get_condition_lists);
    held_server maker;
    maker.hold("/mpn/parts.json", R"({"parts":["Test Widget"]})");
    maker.answer("/media/mpn/by-part/.*", R"({"Honda":{"CBR600RR":{"":{"2004":{"id":7,"assembly":false,
        "variations":[{"variation":"Left","mpn":"TW-100","old mpn":"","url":"","user":1}],"specifics":[]}}}}})");
    maker.answer("/partwright-suggested/", "[]");
    maker.http.start();
    write_registry_string(wxString::FromUTF8(maker.http.base_url()), "Server URL");

    open_frame frame;
    choose(*frame.frame, cbr600rr(), test_widget());
    const auto before = std::chrono::steady_clock::now();
    frame->show_conditions(true);
    // A page that waited for the held server would take the whole hold (a
    // minute); a loaded machine may take a few seconds to build it without
    // waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    conditionspage* page = conditions_shown(*frame.frame);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->loaded());
    EXPECT_NE(page->FindWindow("loading"), nullptr);
    ASSERT_TRUE(wait_until([&] { return maker.asked.load(); }));
    EXPECT_LT(maker.noticed_after(), std::chrono::seconds(30));
    EXPECT_TRUE(gui_thread_free());
    EXPECT_FALSE(page->loaded());

    maker.let_go();
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    EXPECT_EQ(check_labels(*frame.frame), (std::vector<std::string>{"MPN - Left: TW-100"}));
    ASSERT_EQ(page->find_mpn_entries().size(), 1u);
    EXPECT_EQ(page->find_mpn_entries()[0].variations[0].mpn, "TW-100");
}

// With "Smart Titles" the title at Next asks the maker's fitment lookup: off
// the GUI thread, the conditions page staying in view and the window
// answering meanwhile; the listing page follows once the title is made.
TEST(ConditionsPage, NextLooksTheFitmentUpOffTheGuiThread)
{
    conditions_env env;
    write_registry_dword("Smart Titles", 1);
    open_frame frame;
    choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    click(check_labelled(*frame.frame, "MPN - Left: 45150-MEE-013"));
    conditionspage* page = conditions_shown(*frame.frame);
    const testing_support::page_seen seen(page);

    held_server maker;
    maker.hold("/lookup-mpn/",
               R"([{"make":"Honda","model":"CBR600RR","submodel":"","type":"Sportbike","year":2005},
                   {"make":"Honda","model":"CBR1000RR","submodel":"","type":"Sportbike","year":2006}])");
    maker.http.start();
    write_registry_string(wxString::FromUTF8(maker.http.base_url()), "Server URL");
    reset_fitment_for_tests();

    // The listing page's own questions (its fitment check) are answered.
    dialog_answer cancel([](wxDialog*) { return wxID_CANCEL; });
    click_tool(*frame, banner_tool::next);
    ASSERT_TRUE(wait_until([&] { return maker.asked.load(); }));
    EXPECT_LT(maker.noticed_after(), std::chrono::seconds(30));
    EXPECT_TRUE(gui_thread_free());
    EXPECT_TRUE(seen.is(conditions_shown(*frame.frame)));

    maker.let_go();
    ASSERT_TRUE(wait_until([&] { return frame->kind() == page_kind::listing; }));
    wait_until([] { return false; }, 500);   // an absence has no condition: a while for a late handler to fail
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
    reset_fitment_for_tests();
}

// With PARTWRIGHT_SCREENSHOT set to a file path, shows the demo part's page
// and writes a picture of the screen there (ImageMagick's import).
TEST(ConditionsPage, Screenshot)
{
    const char* path = std::getenv("PARTWRIGHT_SCREENSHOT");
    if (!path)
        GTEST_SKIP() << "PARTWRIGHT_SCREENSHOT not set";
    conditions_env env;
    open_frame frame;
    frame->SetSize(0, 0, 1500, 950);
    frame->Show();
    choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
    edit_session(*frame)->tag_rows = {};
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    click(check_labelled(*frame.frame, "MPN - Left: 45150-MEE-013"));
    left_click(tags_list_of(*frame.frame), 2);
    // Drawn to the end of GTK's transitions (a tick fades in over a few frames).
    ASSERT_TRUE(testing_support::wait_for_drawn_frames(frame.frame, 30));
    const std::string command = std::string("import -window root '") + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// Hiding, showing or deleting an entry of the conditions list posts the list
// off the GUI thread: a stalled server leaves the window answering, and the
// page shows the list as the seller asked for it at once.
TEST(ConditionsPage, TheListMenuSavesOffTheGuiThread)
{
    conditions_env env;
    open_frame frame;
    choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    checklist* list = conditions_list_of(*frame.frame);
    ASSERT_NE(list, nullptr);
    const auto [row, entry] = changeable_rows(list, get_conditions()).front();
    const std::vector<std::string> before = rows_of(list);

    testing_support::stalled_server slow(env.standin.base_url());
    write_registry_string(wxString::FromUTF8(slow.base_url()), "Server URL");
    slow.hold("/conditions.json", "ok", "text/plain");
    auto* page = dynamic_cast<conditionspage*>(frame.frame->page_in_view());
    ASSERT_NE(page, nullptr);
    run_tag_entry(*page, list, "conditions", row, entry);
    testing_support::gui_thread_probe probe;
    ASSERT_TRUE(wait_until([&] { return slow.waiting() == 1; }));
    probe.watch_for(std::chrono::milliseconds(300));
    EXPECT_LT(probe.longest_gap(), testing_support::gui_thread_probe::answering_gap) << "the GUI thread waited for the server";
    EXPECT_TRUE(wait_until([&] {
        checklist* now = conditions_list_of(*frame.frame);
        return now && rows_of(now) != before;
    }));
    slow.release();
    platform::wait_for_background_work();
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
}

// Two changes of the conditions list, the first save held by the server:
// the second is built on the first, both reach the server in order, and
// both are kept there and in the cache. When the server refuses the second,
// the first is kept, the seller is told, and the page shows the list as the
// server holds it.
TEST(ConditionsPage, TwoQuickChangesOfAListAreBothKept)
{
    for (const bool refuse_second : {false, true}) {
        conditions_env env;
        open_frame frame;
        choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
        frame->show_conditions(true);
        ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
        const std::vector<tag> stored = get_conditions();
        const auto rows = changeable_rows(conditions_list_of(*frame.frame), stored);
        ASSERT_GE(rows.size(), 2u);
        const std::uint32_t first = conditions_list_of(*frame.frame)->row_hash(unsigned(rows[0].first));
        const std::uint32_t second = conditions_list_of(*frame.frame)->row_hash(unsigned(rows[1].first));
        std::vector<tag> expected = stored;
        auto change = [&](std::vector<tag>& list, std::uint32_t hash, tag_entry e) {
            if (e == tag_entry::remove)
                remove_tag(list, hash);
            else
                toggle_tag_hidden(list, hash);
        };

        // The first save is held by a server that then takes it.
        testing_support::stalled_server slow(env.standin.base_url());
        write_registry_string(wxString::FromUTF8(slow.base_url()), "Server URL");
        slow.hold("/conditions.json", "ok", "text/plain");
        auto* page = dynamic_cast<conditionspage*>(frame.frame->page_in_view());
        ASSERT_NE(page, nullptr);
        const std::vector<std::string> shown_before = rows_of(conditions_list_of(*frame.frame));
        run_tag_entry(*page, conditions_list_of(*frame.frame), "conditions", rows[0].first, rows[0].second);
        change(expected, first, rows[0].second);
        ASSERT_TRUE(wait_until([&] { return slow.waiting() == 1; }));
        // The page shows the first change at once; the second is made there.
        ASSERT_TRUE(wait_until([&] {
            checklist* now = conditions_list_of(*frame.frame);
            return now && rows_of(now) != shown_before;
        }));
        checklist* now = conditions_list_of(*frame.frame);
        const std::vector<std::string> shown_after_first = rows_of(now);
        int row = -1;
        for (unsigned n = 0; n < now->GetCount(); ++n)
            if (!now->is_header(n) && now->row_hash(n) == second)
                row = int(n);
        ASSERT_GE(row, 0);
        const std::vector<tag> after_first = expected;
        page = dynamic_cast<conditionspage*>(frame.frame->page_in_view());   // built anew
        ASSERT_NE(page, nullptr);
        run_tag_entry(*page, now, "conditions", row, rows[1].second);
        change(expected, second, rows[1].second);
        ASSERT_TRUE(wait_until([&] {
            checklist* shown = conditions_list_of(*frame.frame);
            return shown && rows_of(shown) != shown_after_first;
        }));
        const std::vector<std::string> shown_after_second = rows_of(conditions_list_of(*frame.frame));
        // The second save goes where it is sent once the first was answered:
        // to the stand-in, or to a server that refuses it (and passes the
        // page's other requests on).
        testing_support::stalled_server refuser(env.standin.base_url());
        refuser.hold("/conditions.json", "denied", "text/plain");
        refuser.release();
        write_registry_string(wxString::FromUTF8(refuse_second ? refuser.base_url() : env.standin.base_url()),
                              "Server URL");
        slow.release();
        ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
        const std::vector<tag>& kept = refuse_second ? after_first : expected;
        {
            EXPECT_EQ(write_tag_list_json((*tag_store().locked())["conditions"]), write_tag_list_json(kept))
                << refuse_second;
        }
        EXPECT_EQ(write_tag_list_json(get_conditions()), write_tag_list_json(kept)) << refuse_second;
        if (refuse_second) {
            ASSERT_EQ(env.notices.texts().size(), 1u);
            EXPECT_EQ(env.notices.texts()[0], "Failed to save conditions: denied");
        } else {
            EXPECT_TRUE(env.notices.texts().empty());
        }
        // The page follows the list as it is kept.
        EXPECT_TRUE(wait_until([&] {
            checklist* shown = conditions_list_of(*frame.frame);
            return shown && rows_of(shown) == (refuse_second ? shown_after_first : shown_after_second);
        })) << refuse_second;
        // The server holds both changes.
        if (!refuse_second) {
            reset_database();
            EXPECT_EQ(write_tag_list_json(testing_support::off_gui_thread(get_conditions)), write_tag_list_json(kept));
        }
        EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
    }
}

// A change of the tags list whose save the server refuses while the seller
// has the tag editor open (adding a tag): the seller is told, the list goes
// back to what the server holds, and the tag added in the editor is saved
// onto that list. The save the editor's OK makes is not built on the
// refused change: the server never gets the change it refused and the
// seller saw undone.
TEST(ConditionsPage, AnEditorsSaveIsNotBuiltOnAChangeRefusedWhileItWasOpen)
{
    conditions_env env;
    open_frame frame;
    choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    const std::vector<tag> stored = testing_support::off_gui_thread([] { return get_tags(); });
    const auto rows = changeable_rows(tags_list_of(*frame.frame), stored);
    ASSERT_FALSE(rows.empty());
    const std::uint32_t changed = tags_list_of(*frame.frame)->row_hash(unsigned(rows[0].first));

    // The change's save is held, then refused.
    testing_support::stalled_server refusing(env.standin.base_url());
    write_registry_string(wxString::FromUTF8(refusing.base_url()), "Server URL");
    refusing.hold("/tags.json", "denied", "text/plain");
    auto* page = conditions_shown(*frame.frame);
    ASSERT_NE(page, nullptr);
    run_tag_entry(*page, tags_list_of(*frame.frame), "tags", rows[0].first, rows[0].second);
    ASSERT_TRUE(wait_until([&] { return refusing.waiting() == 1; }));
    pump_events();

    struct add_while_refused : wxModalDialogHook {
        std::function<void()> meanwhile;
        add_while_refused() { Register(); }
        ~add_while_refused() override { Unregister(); }
        int Enter(wxDialog* dialog) override
        {
            if (!dynamic_cast<edittag*>(dialog))
                return wxID_NONE;
            dialog->CallAfter([this, dialog] {
                meanwhile();
                testing_support::ok_with_title(*dialog, "Added While Refused");
            });
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } driver;
    driver.meanwhile = [&] {
        // Later saves reach the stand-in, which takes them.
        write_registry_string(wxString::FromUTF8(env.standin.base_url()), "Server URL");
        refusing.release();
        EXPECT_TRUE(wait_until([&] {
            return write_tag_list_json(testing_support::off_gui_thread([] { return get_tags(); })) == write_tag_list_json(stored) && platform::background_work_idle();
        })) << "the refused change is undone";
    };
    page = conditions_shown(*frame.frame);
    ASSERT_NE(page, nullptr);
    run_tag_entry(*page, tags_list_of(*frame.frame), "tags", -1, tag_entry::add);
    ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));
    ASSERT_TRUE(env.notices.wait_for(1));
    EXPECT_EQ(env.notices.texts()[0], "Failed to save tags: denied");

    // What the server holds now.
    reset_database();
    const std::vector<tag> held = testing_support::off_gui_thread([] { return get_tags(); });
    EXPECT_TRUE(std::any_of(held.begin(), held.end(), [](const tag& t) { return t.title == "Added While Refused"; }))
        << "the tag added in the editor reached the server";
    const tag* before = find_tag(stored, changed);
    ASSERT_NE(before, nullptr);
    const tag* now = find_tag(held, changed);
    EXPECT_TRUE(now && now->hidden == before->hidden)
        << "the server holds the change it refused: tag \"" << before->title.utf8_string() << "\" is "
        << (now ? "hidden" : "deleted") << " there, while the seller was told it was not saved";
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
}

// The page built again while a nested loop runs (a save refused while a
// dialog is open asks for it): the move waits for the loop's end, and the
// page it builds then keeps the ticks the page had. Nothing of the rebuild's
// own frame is read once it has returned.
TEST(ConditionsPage, ARebuildAskedInsideADialogKeepsTheTicksOnceItHasClosed)
{
    conditions_env env;
    open_frame frame;
    choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    checklist* list = tags_list_of(*frame.frame);
    ASSERT_NE(list, nullptr);
    int ticked = -1;
    for (unsigned n = 0; n < list->GetCount() && ticked < 0; ++n)
        if (!list->is_header(n))
            ticked = int(n);
    ASSERT_GE(ticked, 0);
    list->Check(unsigned(ticked), true);
    const std::uint32_t hash = list->row_hash(unsigned(ticked));

    struct rebuild_inside : wxModalDialogHook {
        conditionspage* page = nullptr;
        rebuild_inside() { Register(); }
        ~rebuild_inside() override { Unregister(); }
        int Enter(wxDialog* dialog) override
        {
            dialog->CallAfter([this, dialog] {
                page->rebuild(false);
                dialog->EndModal(wxID_OK);
            });
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } hook;
    hook.page = conditions_shown(*frame.frame);
    ASSERT_NE(hook.page, nullptr);
    const testing_support::page_seen shown(hook.page);
    {
        wxDialog dialog(frame.frame, wxID_ANY, "Any dialog");
        dialog.ShowModal();
    }
    ASSERT_TRUE(wait_until([&] { return !shown.is(conditions_shown(*frame.frame)) && tags_list_of(*frame.frame); }));
    checklist* again = tags_list_of(*frame.frame);
    bool still_ticked = false;
    for (unsigned n = 0; n < again->GetCount(); ++n)
        if (!again->is_header(n) && again->row_hash(n) == hash)
            still_ticked = again->IsChecked(n);
    EXPECT_TRUE(still_ticked);
}
