#pragma once
// What the tests of the conditions page under a display share: the stand-in
// as the maker's server and eBay, the demo vehicle and its parts, the page's
// lists, boxes and specifics rows, and the seller's clicks and keys on them.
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

using testing_support::pump_events;
using testing_support::wait_until;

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

inline model cbr600rr()
{
    model m;
    m.make = "Honda";
    m.title = "Honda CBR600RR";
    m.vehicle_type = "Sportbike";
    m.ranges = {{"CBR600RR", "", 2003, 2006}, {"CBR600RR", "ABS", 2007, 2012}};
    return m;
}

inline part demo_part(const char* title)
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
inline void choose(mainframe& frame, const model& m, const part& p, bool with_line = true)
{
    edit_session(frame)->set_current_model(m);
    if (with_line)
        edit_session(frame)->range = 0;
    edit_session(frame)->chosen_part = p;
}

// The demo caliper chosen on the frame and its conditions page shown, once
// the page has its lists.
inline void show_caliper_conditions(open_frame& frame)
{
    choose(*frame.frame, cbr600rr(), demo_part("Front Brake Caliper"));
    frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
}

inline std::vector<std::string> rows_of(const checklist* list)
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

inline std::vector<std::string> check_labels(const mainframe& frame)
{
    std::vector<std::string> out;
    for (const wxCheckBox* box : conditions_shown(frame)->controls_for_tests().checks)
        out.push_back(box->GetLabel().utf8_string() + (box->GetValue() ? " *" : ""));
    return out;
}

inline wxCheckBox* box_labelled(wxWindow* parent, const wxString& label)
{
    for (wxWindow* child : parent->GetChildren())
        if (auto* box = dynamic_cast<wxCheckBox*>(child); box && box->GetLabel() == label)
            return box;
    return nullptr;
}

inline wxCheckBox* check_labelled(const mainframe& frame, const wxString& label)
{
    for (wxCheckBox* box : conditions_shown(frame)->controls_for_tests().checks)
        if (box->GetLabel() == label)
            return box;
    return nullptr;
}

// The windows of the row a box stands in (its horizontal sizer).
inline std::vector<wxWindow*> row_windows(wxCheckBox* box)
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

inline std::vector<specific_row> specific_rows(const mainframe& frame)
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

inline void click(wxCheckBox* box)
{
    box->SetValue(!box->GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(box->GetValue() ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(event);
}

inline void press(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Types text into a combo box as the user would (a text event).
inline void type_into(wxComboBox* box, const wxString& text)
{
    box->SetValue(text);   // sends wxEVT_TEXT
}

// A category eBay has not been asked about in this process (the aspects are
// kept for the whole process).
inline wxString fresh_category()
{
    static int next = 900700;
    return wxString::Format("%d", ++next);
}

// A part of its own category, which no MPN data names.
inline part test_widget()
{
    part p;
    p.title = "Test Widget";
    p.category = fresh_category();
    return p;
}

}  // namespace conditions_page_test
