#pragma once
// What the tests of Back and Next on the main window share: the stand-in
// as eBay too, the conditions page's lists, and the vehicle pages walked
// as the seller walks them.
#include "app/mainframe.h"
#include "core/money.h"
#include "app/relistcommand.h"
#include "app/openframe.h"
#include "app/pagetiles.h"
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

using page_work::choose_vehicle_and_part;
using page_work::held_listing_page;
using page_work::held_next;
using testing_support::pump_events;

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

// The vehicle pages as the user walks them: tiles are pressed, and each press
// waits until its page has been replaced.
struct road {
    open_frame& open;

    // Sportbike, 2004, Honda, CBR600RR, ABS: the demo's parts page of that
    // vehicle. True when it is in view.
    bool to_demo_sportbike_parts();

    std::vector<tilewindow*> tiles() const { return tiles_in_view(*open.frame); }
    std::vector<std::string> labels() const { return tile_labels(*open.frame); }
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

inline bool road::to_demo_sportbike_parts()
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
inline void open_part_row(mainframe& frame, const char* title)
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
inline void press_group(mainframe& frame, const char* label)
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

}  // namespace wizard_window_test
