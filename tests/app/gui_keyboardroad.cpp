// A listing by keyboard alone on the main window of a 1024x768 screen, on the
// demo back end: real key presses (the X test extension) and no mouse event,
// from the home page over the vehicle tiles, the parts list and the
// conditions page to the listing page, whose every control lies inside the
// window or the area it scrolls, and on to eBay. The pictures come from a
// phone, as a seller's do.
#include "app/conditionspagetest.h"
#include "app/mainframe.h"

#include "controls/checklist.h"
#include "controls/groupbutton.h"
#include "controls/icongrid.h"
#include "controls/tilewindow.h"
#include "app/windowenv.h"
#include "app/wizarddialogs.h"
#include "core/cataloguereset.h"
#include "core/settings.h"
#include "core/vehicles.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/researchlists.h"
#include "listing/researchpanel.h"
#include "listing/shippingsection.h"
#include "listing/uploadthread.h"
#include "pictures/httpcaptureserver.h"
#include "pictures/photopanel.h"
#include "platform/knownfolders.h"
#include "platform/settingsstore.h"
#include "platform/weblinks.h"
#include "support/ebayreplies.h"
#include "support/guitest.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/eventfilter.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/scrolwin.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using testing_support::pump_events;
using testing_support::wait_until;

namespace {

// The main window's size on a 1024x768 screen (four fifths of it).
const wxSize small_screen_window(1024 * 4 / 5, 768 * 4 / 5);

struct keyboard_env : window_env {
    std::vector<std::string> messages;
    std::vector<wxString> opened;
    web_opener previous_opener;

    keyboard_env()
    {
        reset_database();
        reset_vehicles_for_tests();
        write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
        set_ebay_access_token("demo-token");
        write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
        set_my_paypal("payments@cedarflats.example");
        set_my_postal_code("97701");
        set_ebay_user("cedarflats_parts");
        set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
        write_registry_dword("Inventory Options", 1);   // no tag is printed
        wizard_dialogs dialogs;
        dialogs.message = [this](const wxString& text) { messages.push_back(text.utf8_string()); };
        dialogs.keep_oem = [] { return oem_answer{true, false}; };
        set_wizard_dialogs_for_tests(dialogs);
        previous_opener = set_web_opener([this](const wxString& url) { opened.push_back(url); });
        platform::create_folders(platform::photos_folder());
        set_default_capture_port(0);
    }
    ~keyboard_env()
    {
        set_web_opener(previous_opener);
        set_wizard_dialogs_for_tests({});
        set_default_capture_port(8008);
        reset_database();
        reset_vehicles_for_tests();
    }
};

std::string name_of(wxWindow* w)
{
    std::ostringstream out;
    out << wxString(w->GetClassInfo()->GetClassName()).utf8_string() << " \"" << w->GetLabel().utf8_string() << "\"";
    return out.str();
}

// The part of the window's area that its user can bring into view, in its
// client coordinates: the client area, or along a direction it scrolls its
// whole virtual size.
wxRect reachable_area(wxWindow* w)
{
    wxRect area(wxPoint(0, 0), w->GetClientSize());
    if (auto* scrolled = dynamic_cast<wxScrollHelper*>(w)) {
        int step_x = 0, step_y = 0;
        scrolled->GetScrollPixelsPerUnit(&step_x, &step_y);
        const wxSize virtual_size = w->GetVirtualSize();
        if (step_x > 0)
            area.width = std::max(area.width, virtual_size.x);
        if (step_y > 0)
            area.height = std::max(area.height, virtual_size.y);
    }
    return area;
}

// The controls of the page that the user cannot see whole, however the page
// and its panes scroll: a control that reaches past the area of a window
// around it, or that has less room than its text needs.
std::vector<std::string> out_of_reach(wxWindow* page)
{
    std::vector<std::string> problems;
    std::vector<wxWindow*> todo{page};
    while (!todo.empty()) {
        wxWindow* w = todo.back();
        todo.pop_back();
        if (!w->IsShown())
            continue;
        for (wxWindow* child : w->GetChildren())
            if (!child->IsTopLevel())
                todo.push_back(child);
        if (w == page)
            continue;
        // Up to the top-level window, the control's rectangle in each parent
        // (scrolled back to its origin where the parent scrolls).
        wxRect r = w->GetRect();
        for (wxWindow* parent = w->GetParent(); parent; parent = parent->GetParent()) {
            if (auto* scrolled = dynamic_cast<wxScrollHelper*>(parent))
                r.SetPosition(scrolled->CalcUnscrolledPosition(r.GetPosition()));
            const wxRect area = reachable_area(parent);
            if (r.GetLeft() < area.GetLeft() - 1 || r.GetTop() < area.GetTop() - 1 ||
                r.GetRight() > area.GetRight() + 1 || r.GetBottom() > area.GetBottom() + 1) {
                std::ostringstream out;
                out << name_of(w) << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height
                    << " outside " << name_of(parent) << " " << area.width << "x" << area.height;
                problems.push_back(out.str());
                break;
            }
            if (parent->IsTopLevel())
                break;
            r = wxRect(parent->GetPosition(), parent->GetSize());
        }
        // Labels, buttons and boxes show their text whole (a drop-down
        // shortens its text and shows it whole when opened; lists and
        // pictures scroll or scale).
        if (dynamic_cast<wxStaticText*>(w) || dynamic_cast<wxButton*>(w) || dynamic_cast<wxCheckBox*>(w) ||
            dynamic_cast<wxRadioButton*>(w)) {
            const wxSize best = w->GetBestSize();
            const wxSize has = w->GetSize();
            if (has.x + 1 < best.x || has.y + 1 < best.y) {
                std::ostringstream out;
                out << name_of(w) << " is " << has.x << "x" << has.y << ", needs " << best.x << "x" << best.y;
                problems.push_back(out.str());
            }
        }
    }
    return problems;
}

// Counts the keys that reached the program's windows (a key seen going up
// has had its whole effect).
struct key_counter : wxEventFilter {
    int released = 0;
    key_counter() { wxEvtHandler::AddFilter(this); }
    ~key_counter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_KEY_UP)
            ++released;
        return Event_Skip;
    }
};

struct keyboard {
    wxUIActionSimulator input;
    key_counter seen;

    // One key (with modifiers); true once a window of the program has seen
    // it go up. An open drop-down list takes keys without the program
    // seeing them: false then.
    bool press(int key, int modifiers = wxMOD_NONE)
    {
        const int before = seen.released;
        input.Char(key, modifiers);
        return wait_until([&] { return seen.released > before; }, 3000);
    }
    // Tab until the condition holds for the focused window; false when it
    // did not within the given presses.
    bool tab_to(const std::function<bool(wxWindow*)>& wanted, int presses = 80)
    {
        for (int i = 0; i <= presses; ++i) {
            pump_events();
            wxWindow* focus = wxWindow::FindFocus();
            if (focus && wanted(focus))
                return true;
            if (!press(WXK_TAB))
                return false;
        }
        return false;
    }
};

struct keyboard_frame {
    mainframe* frame = new mainframe;
    keyboard keys;

    keyboard_frame()
    {
        frame->SetSize(small_screen_window);
        frame->Show();
        frame->Raise();
        wait_until([&] { return frame->IsShownOnScreen() && wxWindow::FindFocus() != nullptr; });
    }
    ~keyboard_frame()
    {
        frame->Destroy();
        pump_events();
    }

    // The tile of that label on the page in view gets the focus by Tab, and
    // Return chooses it.
    void choose_tile(const std::string& label)
    {
        wxWeakRef<wxWindow> before(frame->page_in_view());
        ASSERT_TRUE(keys.tab_to([&](wxWindow* w) {
            auto* t = dynamic_cast<tilewindow*>(w);
            return t && t->GetLabel().utf8_string() == label;
        })) << "no tile " << label;
        keys.press(WXK_RETURN);
        ASSERT_TRUE(wait_until([&] { return !before && frame->page_in_view(); })) << "choosing " << label;
        pump_events();
    }

    // The parts list's row of that title gets the focus by the arrow keys,
    // and Return opens it.
    void open_part(const std::string& title)
    {
        icon_grid* grid = nullptr;
        ASSERT_TRUE(keys.tab_to([&](wxWindow* w) { return (grid = dynamic_cast<icon_grid*>(w)) != nullptr; }))
            << "no parts list";
        auto focused = [&] { return grid->GetFocusedItem(); };
        if (focused() < 0)
            keys.press(WXK_HOME);
        for (int i = 0; i < grid->GetItemCount() + 2; ++i) {
            const long row = focused();
            if (row >= 0 && grid->GetItemText(row).utf8_string() == title)
                break;
            keys.press(WXK_RIGHT);
        }
        const long row = focused();
        ASSERT_GE(row, 0);
        ASSERT_EQ(grid->GetItemText(row).utf8_string(), title);
        wxWeakRef<wxWindow> list(grid);
        keys.press(WXK_RETURN);
        ASSERT_TRUE(wait_until([&] { return !list || list.get() != frame->FindWindow("listCtrl") ||
                                            frame->kind() == page_kind::conditions; }, 10000));
        pump_events();
    }

    listing_page* listing() const { return dynamic_cast<listing_page*>(frame->page_in_view()); }
};

// Whether a popup of the toolkit (a drop-down's open list) is on screen.
bool popup_shown()
{
    struct glist {
        void* data;
        glist* next;
        glist* prev;
    };
    using list_fn = glist* (*)();
    using type_fn = int (*)(void*);
    using mapped_fn = int (*)(void*);
    using free_fn = void (*)(glist*);
    static const auto toplevels = reinterpret_cast<list_fn>(dlsym(RTLD_DEFAULT, "gtk_window_list_toplevels"));
    static const auto window_type = reinterpret_cast<type_fn>(dlsym(RTLD_DEFAULT, "gtk_window_get_window_type"));
    static const auto mapped = reinterpret_cast<mapped_fn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    static const auto list_free = reinterpret_cast<free_fn>(dlsym(RTLD_DEFAULT, "g_list_free"));
    if (!toplevels || !window_type || !mapped || !list_free)
        return false;
    constexpr int gtk_window_popup = 1;
    bool shown = false;
    glist* all = toplevels();
    for (glist* node = all; node; node = node->next)
        shown = shown || (window_type(node->data) == gtk_window_popup && mapped(node->data));
    list_free(all);
    return shown;
}

// Posts a small picture to the page's phone address, as a phone does.
void phone_picture(listing_page& page, const std::string& folder)
{
    wxImage picture(64, 48);
    picture.SetRGB(wxRect(0, 0, 64, 48), 40, 90, 200);
    const std::string file = folder + "/phone.png";
    ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG));
    httplib::Client phone("127.0.0.1", page.capture()->port());
    httplib::MultipartFormDataItems form{{"file", testing_support::read_file(file), "phone.png", "image/png"}};
    auto posted = phone.Post("/" + HttpCaptureServer::token() + "/", form);
    ASSERT_TRUE(posted);
    ASSERT_EQ(posted->status, 200);
}

}

TEST(KeyboardRoad, ListAPartByKeyboardAloneOnA1024x768Screen)
{
    keyboard_env env;
    keyboard_frame open;
    mainframe& frame = *open.frame;
    keyboard& keys = open.keys;

    // Home: the tiles of the vehicle, one after the other.
    for (const char* tile : {"Sportbike", "2004", "Honda", "CBR600RR", "ABS"})
        ASSERT_NO_FATAL_FAILURE(open.choose_tile(tile));
    // Every part: the "ALL" group button, by Tab and Space.
    ASSERT_TRUE(keys.tab_to([](wxWindow* w) {
        auto* b = dynamic_cast<group_button*>(w);
        return b && b->GetLabel() == "ALL";
    })) << "no ALL button";
    {
        wxWeakRef<wxWindow> list(frame.FindWindow("listCtrl"));
        ASSERT_TRUE(keys.press(WXK_SPACE));
        ASSERT_TRUE(wait_until([&] { return !list || frame.FindWindow("listCtrl") != list.get(); }));
    }
    ASSERT_NO_FATAL_FAILURE(open.open_part("Front Brake Caliper"));
    if (frame.kind() != page_kind::conditions) {
        ASSERT_NO_FATAL_FAILURE(open.open_part("Front Brake Caliper Right"));
    }
    ASSERT_EQ(frame.kind(), page_kind::conditions);
    ASSERT_TRUE(wait_conditions_loaded(frame));

    // The conditions page opens with the keyboard on its conditions.
    checklist* conditions = conditions_list_of(frame);
    ASSERT_NE(conditions, nullptr);
    EXPECT_EQ(wxWindow::FindFocus(), conditions);
    auto current = [&] {
        const int row = conditions->current_row();
        return row < 0 ? std::string() : conditions->GetString(unsigned(row)).utf8_string();
    };
    ASSERT_TRUE(keys.press(WXK_HOME));
    for (unsigned i = 0; i < conditions->GetCount() && current() != "Good"; ++i)
        ASSERT_TRUE(keys.press(WXK_DOWN));
    ASSERT_EQ(conditions->GetString(unsigned(conditions->current_row())), "Good");
    keys.press(WXK_SPACE);
    ASSERT_TRUE(wait_until([&] { return conditions->IsChecked(unsigned(conditions->current_row())); }));

    // Alt+Right is Next: the listing page.
    keys.press(WXK_RIGHT, wxMOD_ALT);
    ASSERT_TRUE(wait_until([&] { return open.listing() != nullptr; })) << int(frame.kind());
    listing_page* page = open.listing();
    EXPECT_TRUE(env.messages.empty()) << env.messages.front();

    // Alt+Left is Back, with the condition still ticked; Alt+Right again.
    keys.press(WXK_LEFT, wxMOD_ALT);
    ASSERT_TRUE(wait_until([&] { return frame.kind() == page_kind::conditions; }));
    ASSERT_TRUE(wait_conditions_loaded(frame));
    ASSERT_EQ(conditions_list_of(frame)->checked_rows().size(), 1u);
    keys.press(WXK_RIGHT, wxMOD_ALT);
    ASSERT_TRUE(wait_until([&] { return open.listing() != nullptr; }));
    page = open.listing();

    // Every control of the page can be seen whole in the small window.
    ASSERT_TRUE(wait_until([&] { return !page->form()->price_box()->GetValue().empty(); }));
    pump_events();
    const std::vector<std::string> hidden = out_of_reach(page);
    EXPECT_TRUE(hidden.empty()) << [&] {
        std::string all;
        for (const auto& h : hidden)
            all += h + "\n";
        return all;
    }();

    // A row of the research's tiles shows whole.
    for (research_kind kind : {research_kind::active, research_kind::sold}) {
        wxListCtrl* list = page->research()->list(kind);
        wxRect tile;
        ASSERT_GT(list->GetItemCount(), 0);
        ASSERT_TRUE(list->GetItemRect(0, tile));
        EXPECT_LE(tile.GetBottom(), list->GetClientSize().y) << "the tiles show only their tops";
    }

    // The pictures come from a phone.
    ASSERT_TRUE(page->capture() && page->capture()->running());
    for (int i = 0; i < std::max(1, frame.current_session().chosen_part->min_pictures); ++i) {
        const size_t had = page->photos()->pictures().size();
        ASSERT_NO_FATAL_FAILURE(phone_picture(*page, env.home.path()));
        ASSERT_TRUE(wait_until([&] { return page->photos()->pictures().size() > had; }));
    }

    // The domestic service: Tab to its drop-down, open it with Space, Down
    // to the first service, Return.
    wxChoice* service = page->form()->shipping()->service_box(false, 0);
    ASSERT_NE(service, nullptr);
    if (service->GetSelection() == wxNOT_FOUND || !service->GetClientObject(unsigned(service->GetSelection()))) {
        ASSERT_TRUE(keys.tab_to([&](wxWindow* w) { return w == service; }, 120)) << "no service drop-down";
        // Closed, the keys that step through a drop-down leave it as it is.
        const int before = service->GetSelection();
        keys.press(WXK_DOWN);
        keys.press(WXK_END);
        EXPECT_EQ(service->GetSelection(), before);
        auto has_service = [&] {
            const int chosen = service->GetSelection();
            return chosen != wxNOT_FOUND && service->GetClientObject(unsigned(chosen)) != nullptr;
        };
        for (unsigned i = 0; i < service->GetCount() && !has_service(); ++i) {
            const int was = service->GetSelection();
            keys.input.Char(WXK_SPACE);   // opens the list, which takes the next keys
            ASSERT_TRUE(wait_until([] { return popup_shown(); })) << "the list did not open";
            keys.input.Char(WXK_DOWN);
            keys.input.Char(WXK_RETURN);
            ASSERT_TRUE(wait_until([&] { return service->GetSelection() != was && !popup_shown(); }))
                << "the list chose nothing";
        }
    }
    ASSERT_NE(service->GetSelection(), wxNOT_FOUND);
    ASSERT_NE(service->GetClientObject(unsigned(service->GetSelection())), nullptr);

    // Alt+Right lists the part: AddItem reaches eBay, the page goes.
    keys.press(WXK_RIGHT, wxMOD_ALT);
    ASSERT_TRUE(wait_until([&] { return open.listing() == nullptr; })) << [&] {
        return env.messages.empty() ? std::string() : env.messages.back();
    }();
    ASSERT_TRUE(wait_until([&] { return !env.standin.server().received("/additem").empty(); }));
    bool added = false;
    for (const auto& call : env.standin.server().received("/ws/api.dll"))
        added = added || call.header("X-EBAY-API-CALL-NAME") == "AddItem";
    EXPECT_TRUE(added);
    EXPECT_TRUE(wait_until([] { return upload_threads_running() == 0; }));

    // Alt+Home: the home page.
    keys.press(WXK_HOME, wxMOD_ALT);
    EXPECT_TRUE(wait_until([&] { return frame.kind() == page_kind::home; }));
}
