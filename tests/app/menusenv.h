#pragma once
// The main window of the parts menu's tests: on the stand-in with an eBay
// token and the seller's profile, and a clean catalogue before and after.
#include "app/mainframe.h"
#include "app/openframe.h"
#include "controls/icongrid.h"
#include "core/cataloguereset.h"
#include "core/mpndatabase.h"
#include "core/partstore.h"
#include "core/settings.h"
#include "core/taglists.h"
#include "ebay/accesstoken.h"
#include "ebay/ebaydetails.h"
#include "listing/specificaspects.h"
#include "platform/contextmenu.h"
#include "support/ebayreplies.h"
#include "platform/background.h"
#include "platform/httptransfers.h"
#include "support/guitest.h"
#include "windowenv.h"

#include <wx/event.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A main window on the stand-in with an eBay token and the seller's profile,
// and a clean catalogue before and after. Context menus answer through
// `pick`: the label to choose (empty: none); the labels offered are kept.
struct menus_env {
    window_env env;
    wxWeakRef<mainframe> frame;
    std::vector<std::vector<wxString>> offered;
    wxString pick;
    platform::menu_chooser previous_chooser;

    menus_env()
    {
        clean();
        write_registry_string(wxString::FromUTF8(env.standin.base_url()), "eBay URL");
        set_ebay_access_token("seller-token");
        write_registry_dword("eBay Access Token Expires At", 2000000000);
        previous_chooser = platform::set_menu_chooser([this](const std::vector<wxString>& labels) {
            offered.push_back(labels);
            auto found = std::find(labels.begin(), labels.end(), pick);
            return found == labels.end() ? -1 : static_cast<int>(found - labels.begin());
        });
        frame = new mainframe;
        edit_session(*frame)->set_current_model(cbr600rr_one_range());
        edit_session(*frame)->range = 0;
        // The catalogue as the program has it once its downloads came.
        testing_support::off_gui_thread([] {
            (void)get_parts(false);
            (void)get_condition_lists();
        });
    }
    ~menus_env()
    {
        testing_support::wait_until([this] { return standin_idle(); });
        platform::set_menu_chooser(previous_chooser);
        if (frame)
            frame->Destroy();
        testing_support::pump_events();
        clean();
    }
    static void clean()
    {
        reset_parts_for_tests();
        reset_database();
        reset_mpn_for_tests();
        forget_specific_aspects();
    }
    bool standin_idle()
    {
        // Nothing the window asked for is still on its way to the stand-in
        // or back: no transfer in flight, no work off the GUI thread.
        testing_support::pump_events();
        return platform::http_transfers::current().wait_idle(std::chrono::milliseconds(0)) &&
               platform::background_work_idle();
    }

    void command(const char* menu, const char* item)
    {
        const int id = frame->GetMenuBar()->FindMenuItem(menu, item);
        ASSERT_NE(id, wxNOT_FOUND) << item;
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame.get());
        frame->ProcessWindowEvent(event);
        testing_support::pump_events();
    }

    icon_grid* list() const { return dynamic_cast<icon_grid*>(frame->FindWindow("listCtrl")); }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (long row = 0; list() && row < list()->GetItemCount(); ++row)
            out.push_back(list()->GetItemText(row).utf8_string());
        return out;
    }
    bool listed(const std::string& title) const
    {
        const auto t = titles();
        return std::find(t.begin(), t.end(), title) != t.end();
    }
    void select(const std::string& title)
    {
        list()->Select(-1, false);
        for (long row = 0; row < list()->GetItemCount(); ++row)
            list()->Select(row, list()->GetItemText(row).utf8_string() == title);
    }
    // The list's context menu as the right button asks for it.
    void right_click(wxWindow* window, wxPoint where = wxPoint(5, 5))
    {
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, window->GetId(), window->ClientToScreen(where));
        event.SetEventObject(window);
        window->ProcessWindowEvent(event);
        testing_support::pump_events();
    }
    void key(wxWindow* window, int code, int modifiers = wxMOD_NONE)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
        event.SetEventObject(window);
        window->ProcessWindowEvent(event);
        testing_support::pump_events();
    }
    std::vector<part> catalogue() const
    {
        parts_ref parts = get_parts(false);
        return *parts;
    }
    const part* in_catalogue(const std::string& title, std::vector<part>& parts) const
    {
        parts = catalogue();
        for (const part& p : parts)
            if (p.title.utf8_string() == title)
                return &p;
        return nullptr;
    }
    // The parts page with a copy of the demo "Headlight" made by "&Duplicate",
    // and `other`, the copy changed by `change`, added to the catalogue (the
    // editor's shipping services stored). The copy; nothing when it was not made.
    std::optional<part> headlight_copy_beside(const std::function<void(part&)>& change, part& other)
    {
        set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
        frame->show_parts();
        testing_support::pump_events();
        if (!testing_support::wait_until([&] { return listed("Headlight"); }))
            return std::nullopt;
        pick = "&Duplicate";
        select("Headlight");
        key(list(), WXK_MENU);
        std::vector<part> parts;
        // The copy joins once its picture is made.
        testing_support::wait_until([&] { return in_catalogue("Headlight (Copy)", parts) != nullptr; });
        const part* copy = in_catalogue("Headlight (Copy)", parts);
        if (!copy)
            return std::nullopt;
        other = *copy;
        other.record = part::new_record();   // another template of the list
        change(other);
        parts_ref listed_parts = get_parts(false);
        listed_parts->push_back(other);
        return *copy;
    }
};

