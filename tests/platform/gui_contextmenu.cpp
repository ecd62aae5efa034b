// Context menus opened from the keyboard (real key presses under a display):
// they open at the focused row of a list, or over the window, never at a
// mouse pointer that is elsewhere; menus opened otherwise keep the pointer;
// the end of the loops closes an open menu.
#include "platform/contextmenu.h"
#include "platform/modaldialogs.h"
#include "support/deadline.h"
#include "support/guitest.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <vector>

using testing_support::pump_events;
using testing_support::wait_until;

namespace {

// Records where each popup over its window would open, in place of the popup.
struct popup_positions {
    std::vector<wxPoint> at;
    wxWindow* over = nullptr;
    platform::menu_chooser previous;
    popup_positions()
    {
        previous = platform::set_menu_chooser([this](const std::vector<wxString>&) {
            at.push_back(platform::popup_position(over));
            return -1;
        });
    }
    ~popup_positions() { platform::set_menu_chooser(previous); }
};

struct menu_frame {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "menus", wxPoint(0, 0), wxSize(500, 400));
    wxListCtrl* list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    wxPanel* tile = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(120, 80), wxWANTS_CHARS);

    menu_frame()
    {
        list->InsertColumn(0, "Title", wxLIST_FORMAT_LEFT, 300);
        for (int i = 0; i < 40; ++i)
            list->InsertItem(i, wxString::Format("Row %d", i));
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(list, 1, wxEXPAND);
        column->Add(tile, 0, wxALL, 8);
        frame->SetSizer(column);
        frame->Show();
        frame->Raise();
        wait_until([&] { return frame->IsShownOnScreen(); });
        pump_events();
    }
    ~menu_frame()
    {
        frame->Destroy();
        pump_events();
    }
};

}

TEST(KeyboardContextMenu, OpensAtTheFocusedRowNotAtThePointer)
{
    menu_frame f;
    popup_positions popups;
    popups.over = f.list;
    f.list->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent&) { platform::popup_choice(f.list, {"Edit", "Hide"}); });
    platform::bind_menu_keys(f.list);

    // The pointer far from the list; row 12 focused and in view.
    wxUIActionSimulator input;
    input.MouseMove(f.frame->GetScreenRect().GetRight() + 200, f.frame->GetScreenRect().GetBottom() + 200);
    f.list->SetFocus();
    ASSERT_TRUE(wait_until([&] { return wxWindow::FindFocus() == f.list; }));
    f.list->SetItemState(12, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    f.list->EnsureVisible(12);
    pump_events();
    wxRect row;
    ASSERT_TRUE(f.list->GetItemRect(12, row));

    for (auto [key, modifiers] : {std::pair{int(WXK_MENU), int(wxMOD_NONE)}, std::pair{int(WXK_F10), int(wxMOD_SHIFT)}}) {
        const size_t before = popups.at.size();
        input.Char(key, modifiers);
        ASSERT_TRUE(wait_until([&] { return popups.at.size() > before; })) << "key " << key;
        const wxPoint at = popups.at.back();
        EXPECT_TRUE(row.Contains(at)) << "key " << key << ": at " << at.x << "," << at.y << ", row " << row.x << ","
                                      << row.y << " " << row.width << "x" << row.height;
    }

    // A menu that no key asked for opens at the pointer.
    pump_events();
    platform::popup_choice(f.list, {"Edit"});
    ASSERT_FALSE(popups.at.empty());
    EXPECT_EQ(popups.at.back(), wxDefaultPosition);
}

// A window whose menu comes a moment later (after the key's handling, as the
// tiles' does): the menu still opens over the window.
TEST(KeyboardContextMenu, AMenuQueuedByTheKeyOpensOverTheWindow)
{
    menu_frame f;
    popup_positions popups;
    popups.over = f.frame;
    f.tile->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent&) {
        wxTheApp->CallAfter([&] { platform::popup_choice(f.frame, {"Set Image", "Hide"}); });
    });
    platform::bind_menu_keys(f.tile);
    wxUIActionSimulator input;
    input.MouseMove(f.frame->GetScreenRect().GetRight() + 200, f.frame->GetScreenRect().GetBottom() + 200);
    f.tile->SetFocus();
    ASSERT_TRUE(wait_until([&] { return wxWindow::FindFocus() == f.tile; }));
    input.Char(WXK_MENU);
    ASSERT_TRUE(wait_until([&] { return !popups.at.empty(); }));
    const wxRect tile_in_frame(f.frame->ScreenToClient(f.tile->GetScreenPosition()), f.tile->GetSize());
    EXPECT_TRUE(tile_in_frame.Contains(popups.at.back()))
        << popups.at.back().x << "," << popups.at.back().y;
}

// The program's end on a signal ends the nested loops before it closes the
// windows (end_modal_dialogs): a popup menu open then closes as Escape would,
// nothing chosen, and no loop runs any more, so the end goes on at once.
TEST(KeyboardContextMenu, EndingTheLoopsClosesAnOpenPopupMenu)
{
    menu_frame f;
    bool menu_counted = false;
    bool loops_ended = false;
    wxTimer end;
    end.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        menu_counted = platform::nested_loops_open() == 1;
        loops_ended = !platform::end_modal_dialogs();
    });
    // A menu the end left open is closed by Escape: the test fails, not hangs.
    wxTimer escape;
    escape.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxUIActionSimulator().Char(WXK_ESCAPE); });
    end.StartOnce(300);
    escape.StartOnce(testing_support::fault_deadline_ms);
    const auto opened = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::popup_choice(f.list, {"Edit", "Hide"}), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - opened, testing_support::fault_deadline);
    EXPECT_TRUE(menu_counted);
    EXPECT_TRUE(loops_ended);
    EXPECT_EQ(platform::nested_loops_open(), 0);
    escape.Stop();
}
