// The main window under a display: menus, toolbar, size, the page in view and
// what comes back after the window went.
#include "app/mainframe.h"
#include "app/openframe.h"
#include "platform/background.h"
#include "controls/icongrid.h"
#include "app/partspage.h"

#include "core/settings.h"
#include "core/taglists.h"
#include "platform/gtkwidgets.h"
#include "platform/modaldialogs.h"
#include "support/pageseen.h"
#include "support/guitest.h"
#include "windowenv.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>
#include <wx/toolbar.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using testing_support::pump_events;

namespace {

// Opens a main window and closes it again at the end of the scope.
struct menu_entry {
    std::string label;
    int id;
};

std::vector<menu_entry> entries(const wxMenu* menu)
{
    std::vector<menu_entry> out;
    for (const wxMenuItem* item : menu->GetMenuItems())
        out.push_back({item->GetItemLabel().utf8_string(), item->GetId()});
    return out;
}

std::vector<std::string> labels(const std::vector<menu_entry>& items)
{
    std::vector<std::string> out;
    for (const auto& e : items)
        out.push_back(e.label);
    return out;
}

}

TEST(MainFrame, MenusInOrderWithAutomaticIdsWithoutSalvagedesk)
{
    window_env env;
    open_frame open;
    wxMenuBar* bar = open.frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Tools");
    EXPECT_EQ(bar->GetMenuLabel(2), "&Help");

    const auto file = entries(bar->GetMenu(0));
    const auto tools = entries(bar->GetMenu(1));
    const auto help = entries(bar->GetMenu(2));
    EXPECT_EQ(labels(file), (std::vector<std::string>{"&Settings", "&Reset", "&Update categories", "Log&out", "E&xit"}));
    EXPECT_EQ(labels(tools), (std::vector<std::string>{"&History", "&Blacklist", "&Show", "&Inventory"}));
    EXPECT_EQ(labels(help), (std::vector<std::string>{"&Contact Us", "&Tutorials"}));

    // Only E&xit has a standard id; the others have distinct automatic ids.
    EXPECT_EQ(file.back().id, wxID_EXIT);
    std::set<int> ids;
    for (const auto* list : {&file, &tools, &help}) {
        for (const auto& e : *list) {
            if (e.label != "E&xit") {
                EXPECT_TRUE(e.id >= wxID_AUTO_LOWEST && e.id <= wxID_AUTO_HIGHEST) << e.label << " has id " << e.id;
            }
            EXPECT_TRUE(ids.insert(e.id).second) << e.label;
        }
    }

    // No separators or accelerators; no help texts but the toolkit's own for
    // the standard exit id.
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
        for (const wxMenuItem* item : bar->GetMenu(m)->GetMenuItems()) {
            EXPECT_FALSE(item->IsSeparator());
            if (item->GetId() != wxID_EXIT) {
                EXPECT_TRUE(item->GetHelp().empty()) << item->GetItemLabel();
            }
            std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
            EXPECT_EQ(accel, nullptr) << item->GetItemLabel();
            // Nor a shortcut of the native menu (GTK's stock one for the exit id).
            EXPECT_EQ(platform::remove_widget_accelerators(item->GetMenuItem()), 0) << item->GetItemLabel();
        }
    }
}

TEST(MainFrame, ChangeListerOnlyInSalvagedeskModeAtConstruction)
{
    window_env env;
    write_registry_dword("Use Salvagedesk", 1);
    {
        open_frame open;
        const auto file = entries(open.frame->GetMenuBar()->GetMenu(0));
        EXPECT_EQ(labels(file), (std::vector<std::string>{"&Settings", "&Reset", "&Change lister", "&Update categories",
                                                         "Log&out", "E&xit"}));
        EXPECT_NE(file[2].id, wxID_EXIT);

        // Switching the mode off later does not change the running window.
        write_registry_dword("Use Salvagedesk", 0);
        EXPECT_EQ(open.frame->GetMenuBar()->GetMenu(0)->GetMenuItemCount(), 6u);
    }
    // Off at construction: no "&Change lister", even when it is switched on later.
    open_frame open;
    write_registry_dword("Use Salvagedesk", 1);
    EXPECT_EQ(open.frame->GetMenuBar()->GetMenu(0)->GetMenuItemCount(), 5u);
}

TEST(MainFrame, ToolbarHasBackHomeNextBetweenStretchableSpaces)
{
    window_env env;
    open_frame open;
    wxToolBar* bar = open.frame->GetToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, open.frame->toolbar);
    EXPECT_EQ(bar->GetName(), "toolbar");
    EXPECT_EQ(bar->GetBackgroundColour(), *wxBLACK);
    ASSERT_EQ(bar->GetToolsCount(), 7u);

    std::vector<const wxToolBarToolBase*> tools;
    for (size_t i = 0; i < bar->GetToolsCount(); ++i)
        tools.push_back(bar->GetToolByPos(static_cast<int>(i)));
    for (size_t i : {0u, 2u, 4u, 6u})
        EXPECT_TRUE(tools[i]->IsStretchableSpace()) << "entry " << i;
    for (size_t i : {1u, 3u, 5u}) {
        EXPECT_TRUE(tools[i]->IsButton()) << "entry " << i;
        EXPECT_TRUE(tools[i]->GetNormalBitmap().IsOk()) << "entry " << i;
    }
    EXPECT_EQ(tools[3]->GetId(), wxID_HOME);
    EXPECT_EQ(tools[3], open.frame->home_tool);
    EXPECT_EQ(tools[3]->GetLabel(), "");
    EXPECT_EQ(tools[1]->GetLabel(), " ");
    EXPECT_EQ(tools[5]->GetLabel(), " ");
    EXPECT_NE(tools[1]->GetId(), tools[5]->GetId());
    EXPECT_NE(tools[1]->GetId(), wxID_HOME);
    EXPECT_NE(tools[5]->GetId(), wxID_HOME);
}

TEST(MainFrame, OpensAtFourFifthsOfTheScreenWithItsTitleAndAPage)
{
    window_env env;
    open_frame open;
    const wxSize screen = wxGetDisplaySize();
    EXPECT_EQ(open.frame->GetSize(), wxSize(screen.x * 4 / 5, screen.y * 4 / 5));
    EXPECT_EQ(open.frame->GetTitle(), "Partwright");
    EXPECT_EQ(open.frame->GetName(), "frame");

    // The page in view is a client-area child, never a bar.
    wxWindow* first = open.frame->page_in_view();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, open.frame->GetToolBar());

    // Home replaces it and forgets the vehicle chosen.
    model m;
    m.make = "Honda";
    m.ranges.push_back({"CBR600RR", "", 2005, 2006});
    edit_session(*open.frame)->set_current_model(m);
    edit_session(*open.frame)->range = 0;
    edit_session(*open.frame)->specifics["Brand"] = "Honda";
    wxCommandEvent home_click(wxEVT_TOOL, wxID_HOME);
    open.frame->ProcessWindowEvent(home_click);
    pump_events();
    wxWindow* second = open.frame->page_in_view();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, open.frame->GetToolBar());
    EXPECT_EQ(open.frame->current_session().vehicle.make, "");
    EXPECT_FALSE(open.frame->current_session().range.has_value());
    EXPECT_TRUE(open.frame->current_session().specifics.empty());
    size_t pages = 0;
    for (wxWindow* child : open.frame->GetChildren())
        pages += open.frame->IsClientAreaChild(child) && !child->IsTopLevel() ? 1 : 0;
    EXPECT_EQ(pages, 1u);
}

TEST(MainFrame, ExitClosesTheWindow)
{
    window_env env;
    auto* frame = new mainframe;
    frame->Show();
    wxWeakRef<wxWindow> alive(frame);
    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    frame->ProcessWindowEvent(exit);
    EXPECT_TRUE(testing_support::wait_until([&] { return !alive; }));
}

// A page's request that comes back after the window has gone finds its owner
// gone: nothing runs (the sanitizer build would catch a touch of the freed
// page or window), and the next window works as before.
TEST(MainFrame, RequestsThatComeBackAfterTheWindowWentDoNothing)
{
    window_env env;
    write_registry_dword("Year", 2005);
    auto* frame = new mainframe;
    model m;
    m.make = "Honda";
    m.vehicle_type = "Sportbike";
    m.ranges.push_back({"CBR600RR", "", 2003, 2006});
    edit_session(*frame)->set_current_model(m);
    edit_session(*frame)->range = 0;
    // The templates and the condition lists are at hand (loaded off the GUI
    // thread first), whatever tests ran before.
    const std::vector<part> parts = testing_support::off_gui_thread([] {
        parts_ref loaded = get_parts(false);
        return std::vector<part>(*loaded);
    });
    testing_support::off_gui_thread([] { return get_condition_lists(); });
    ASSERT_FALSE(parts.empty());
    edit_session(*frame)->chosen_part = parts.front();
    // The conditions page asks the maker's server for its rows off the GUI
    // thread; the window goes before the answer is handled.
    frame->show_conditions(true);
    ASSERT_EQ(frame->kind(), page_kind::conditions);
    delete frame;
    platform::wait_for_background_work();
    pump_events();

    open_frame again;
    edit_session(*again.frame)->set_current_model(m);
    edit_session(*again.frame)->range = 0;
    {
        parts_ref parts = get_parts(false);
        edit_session(*again.frame)->chosen_part = parts->front();
    }
    again->show_conditions(true);
    EXPECT_TRUE(wait_conditions_loaded(*again.frame));
}

// A page hands its session on with the page it leads to: the window's
// current session changes only when that page is built. A builder that
// throws leaves the page in view, the current session and no stray window.
TEST(MainFrame, TheSessionHandedOnTakesEffectOnlyWithItsPage)
{
    window_env env;
    open_frame open;
    const testing_support::page_seen home(open->page_in_view());
    ASSERT_TRUE(home.alive());
    const page_kind home_kind = open->kind();
    const listing_session before = open->current_session();

    page_context ctx = open->context();
    ctx.session.part_group = "Exhaust";
    ctx.session.vehicle.make = "Honda";
    EXPECT_EQ(open->current_session().part_group, before.part_group);   // the page's own copy only

    wxWeakRef<wxWindow> made;
    EXPECT_THROW(ctx.go_on(page_kind::tiles,
                           [&](const page_context& next) -> wxWindow* {
                               made = new wxPanel(&next.frame);
                               throw std::runtime_error("no data");
                           }),
                 std::runtime_error);
    pump_events();
    EXPECT_FALSE(made);
    EXPECT_TRUE(home.in_view(*open.frame));
    EXPECT_EQ(open->kind(), home_kind);
    EXPECT_EQ(open->current_session().part_group, before.part_group);
    EXPECT_EQ(open->current_session().vehicle.make, before.vehicle.make);

    wxWindow* built = ctx.go_on(page_kind::tiles, [&](const page_context& next) -> wxWindow* {
        EXPECT_EQ(next.session.part_group, "Exhaust");
        return new wxPanel(&next.frame);
    });
    const testing_support::page_seen built_seen(built);
    pump_events();
    EXPECT_TRUE(built_seen.in_view(*open.frame));
    EXPECT_EQ(open->kind(), page_kind::tiles);
    EXPECT_EQ(open->current_session().part_group, "Exhaust");
    EXPECT_EQ(open->current_session().vehicle.make, "Honda");
}

// Back goes back from the page in view. With none in view (the next page is
// on its way, as after a listing went to its upload) there is nothing to go
// back from: no page comes of it, and the session stays.
TEST(MainFrame, BackWithNoPageInViewBringsNoPage)
{
    window_env env;
    open_frame open;
    open->delete_page_in_view();
    pump_events();
    ASSERT_EQ(open->page_in_view(), nullptr);
    const std::string before = session_text(open->current_session());
    open.back();
    EXPECT_EQ(open->page_in_view(), nullptr);
    EXPECT_EQ(open->kind(), page_kind::none);
    EXPECT_EQ(session_text(open->current_session()), before);
}

// A move held while a loop runs is for the page it was asked over. When the
// loops have ended and another page of the same kind came before the move's
// turn: for the same session (the page rebuilt in place) the move still
// applies; for another session it is dropped and the status line says so,
// instead of landing on a page it was not asked for.
TEST(MainFrame, AMoveHeldDuringALoopLandsOnlyOnThePageItWasAskedOver)
{
    window_env env;
    struct {
        const char* what;
        wxString make_after;
        bool move_applies;
    } const cases[] = {
        {"the page rebuilt in place", "Honda", true},
        {"a page of the same kind for another vehicle", "Yamaha", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open_frame open;
        const auto tiles_for = [&](const wxString& make) {
            page_context ctx = open->context();
            ctx.session.vehicle.make = make;
            return ctx.go_on(page_kind::tiles, [](const page_context& next) -> wxWindow* {
                return new wxPanel(&next.frame);
            });
        };
        tiles_for("Honda");
        {
            platform::waiting_loop loop;
            open->delete_page_in_view();   // held: the Honda page goes once the loop has ended
        }
        ASSERT_EQ(open->moves_held(), 1u);
        // The loop is over; before the held move's turn, a tile page comes.
        const testing_support::page_seen after(tiles_for(c.make_after));
        ASSERT_TRUE(testing_support::wait_until([&] { return open->moves_held() == 0; }));
        pump_events();
        EXPECT_EQ(after.in_view(*open.frame), !c.move_applies);
        const wxString status = open->GetStatusBar()->GetStatusText();
        EXPECT_EQ(status.Contains("another page came first"), !c.move_applies) << status;
    }
}

// The parts page's list goes before the thumbnails it shows: while it goes,
// its image list is still whole (the sanitizer build would catch a read of a
// freed one).
TEST(MainFrame, PagesGoBeforeTheImageListsTheyShow)
{
    window_env env;
    auto* frame = new mainframe;
    frame->show_parts();
    auto* page = dynamic_cast<partspage*>(frame->page_in_view());
    ASSERT_NE(page, nullptr);
    icon_grid* list = page->list();
    ASSERT_EQ(list->GetImageList(), page->parts_images());
    bool list_went = false;
    int images_when_list_went = -1;
    list->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == list) {
            list_went = true;
            images_when_list_went = list->GetImageList()->GetImageCount();
        }
        e.Skip();
    });
    delete frame;
    EXPECT_TRUE(list_went);
    EXPECT_GE(images_when_list_went, 1);   // the placeholder at least
}
