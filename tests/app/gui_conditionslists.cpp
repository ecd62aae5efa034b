// The conditions page's check lists under a display, on the stand-in's demo
// catalogue: ticking by mouse and keyboard (the toolkit's events and the
// display server's own), the groups shown, and the room every row gets.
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
#include <future>
#include <string>
#include <vector>

namespace conditions_page_test {

namespace {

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

}

TEST(ConditionsPage, ASecondConditionUnticksTheFirst)
{
    conditions_env env;
    open_frame frame;
    ASSERT_NO_FATAL_FAILURE(show_caliper_conditions(frame));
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
    ASSERT_NO_FATAL_FAILURE(show_caliper_conditions(frame));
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
    ASSERT_NO_FATAL_FAILURE(show_caliper_conditions(frame));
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
    ASSERT_NO_FATAL_FAILURE(show_caliper_conditions(frame));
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

TEST(ConditionsPage, ShowAllGroupsKeepsWhatWasChosen)
{
    conditions_env env;
    open_frame frame;
    ASSERT_NO_FATAL_FAILURE(show_caliper_conditions(frame));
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

}  // namespace conditions_page_test
