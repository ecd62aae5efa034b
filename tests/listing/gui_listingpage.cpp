// The listing page's window: the form filled from the session and the
// settings, the requests it makes off the GUI thread, the fitment check and
// the research rows' links and price proposals.
#include "core/money.h"
#include "core/mpndatabase.h"
#include "core/partstore.h"
#include "core/resources.h"
#include "core/settings.h"
#include "listing/assemblelisting.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/mpnselection.h"
#include "listing/researchlists.h"
#include "listing/researchpanel.h"
#include "listing/shippingsave.h"
#include "listing/shippingsection.h"
#include "pictures/pictureops.h"
#include "platform/knownfolders.h"
#include "pictures/httpcaptureserver.h"
#include "pictures/photolayout.h"
#include "pictures/photopanel.h"
#include "platform/background.h"
#include "platform/notices.h"
#include "platform/outages.h"
#include "platform/weblinks.h"
#include "support/ebayreplies.h"
#include "support/gtkcriticals.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"
#include "support/threadhold.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/statbmp.h>
#include <wx/toolbar.h>
#include <wx/choice.h>
#include <wx/modalhook.h>
#include <wx/statusbr.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/app.h>
#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A page without network, cameras or capture server; the counters show
// what it asked.
struct fake_services {
    std::shared_ptr<std::atomic<int>> lookups = std::make_shared<std::atomic<int>>(0);
    std::string stock_number = "123";
    bool stock_fails = false;

    listing_page_services make() const
    {
        listing_page_services s;
        s.access_token = [] { return std::string("token"); };
        auto number = stock_number;
        bool fails = stock_fails;
        s.next_stock_number = [number, fails]() -> std::string {
            if (fails)
                throw std::runtime_error("Failed to get the next stock number: 500");
            return number;
        };
        auto counter = lookups;
        s.lookup_fitment = [counter](const std::set<wxString>& numbers) {
            ++*counter;
            std::set<fitmentrow> rows;
            for (const wxString& n : numbers)
                rows.insert({"Honda", "CBR600RR", "", 2007, "Motorcycle"}), (void)n;
            return rows;
        };
        s.compatibility_values = [](const std::string&, const std::string&, const std::string&,
                                    const std::string&) { return std::vector<std::string>{"ABS"}; };
        s.condition_values = [] { return std::map<int, std::string>{{1000, "New"}, {3000, "Used"}}; };
        s.store_categories = [] { return std::map<wxString, std::string>{{"Brakes", "17"}, {"Engine", "18"}}; };
        s.under_6747 = [](const std::string&) { return false; };
        s.capture_server = false;
        s.cameras = false;
        s.first_research = false;
        return s;
    }
};

listing_session demo_session()
{
    listing_session s;
    s.vehicle.make = "Honda";
    s.vehicle.title = "Honda CBR600RR";
    s.chosen_part.emplace();
    s.chosen_part->title = "Front Brake Caliper";
    s.chosen_part->category = "33564";
    s.chosen_part->group = "Motorcycle";
    s.chosen_part->store_category = "17";
    s.chosen_part->length = 10;
    s.chosen_part->weight_major = 3;
    s.specifics["Manufacturer Part Number"] = "45150-MEE-003";
    s.specifics["Brand"] = "Honda";
    s.condition.condition = "Used";
    return s;
}

wxString label_of(wxWindow* page, const char* name)
{
    auto* text = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(name, page));
    return text ? text->GetLabel() : wxString("<none>");
}

}

TEST(ListingPage, FormStartsFromTheSessionAndTheSettings)
{
    testing_support::temp_home home;
    write_registry_dword("Incremental Inventory", 1);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing", wxDefaultPosition, wxSize(1280, 800));
    fake_services fake;
    const wxString long_title = "Honda CBR600RR 2007 2008 2009 2010 2011 2012 Front Brake Caliper Right Tokico OEM Good";
    auto* page = new listing_page(frame, demo_session(), long_title, "Good condition", fake.make());
    frame->Show();
    listing_form_panel* form = page->form();

    // Title cut at a word, with its counter; the extra texts are absent by default.
    EXPECT_EQ(form->title_box()->GetValue(), "Honda CBR600RR 2007 2008 2009 2010 2011 2012 Front Brake Caliper Right Tokico");
    EXPECT_EQ(form->title_counter_label()->GetLabel(), "77/80");
    EXPECT_EQ(form->buy_it_now_box(), nullptr);
    EXPECT_EQ(form->subtitle_box(), nullptr);
    // Pasting 100 characters keeps 80.
    form->title_box()->SetValue(wxString('x', 100));
    EXPECT_EQ(form->title_box()->GetValue().length(), 80u);
    EXPECT_EQ(form->title_counter_label()->GetLabel(), "80/80");

    // Research boxes: no model keywords and an MPN: the OR box holds it.
    EXPECT_EQ(page->or_box()->GetValue(), "(45150-MEE-003)");
    // The store category id became its path.
    const listing_form values = form->values();
    EXPECT_EQ(values.field(listing_fields::store_category), "Brakes");
    EXPECT_EQ(values.package().length, "10");
    EXPECT_EQ(values.package().pounds, "3");
    EXPECT_EQ(values.field(listing_fields::mpn), "45150-MEE-003");
    EXPECT_EQ(values.field(listing_fields::brand), "Honda");
    EXPECT_EQ(values.field(listing_fields::quantity), "1");
    EXPECT_EQ(form->shipping()->rows().domestic.size(), 1u);   // one empty row for a template without options

    // The stock number and the first "Fits: " count arrive from their threads.
    ASSERT_TRUE(testing_support::wait_until([&] { return !form->stock_number_box()->GetValue().empty(); }));
    EXPECT_EQ(form->stock_number_box()->GetValue(), "123");
    ASSERT_NE(form->fits_button(), nullptr);
    ASSERT_TRUE(testing_support::wait_until([&] { return form->fits_button()->GetLabel() == "Fits: 1"; }));
    EXPECT_EQ(label_of(page, "pictureStatus"), "0 pictures added.");
    frame->Destroy();
    testing_support::pump_events();
}

TEST(ListingPage, StockNumberWithoutServerOrAfterAFailure)
{
    testing_support::temp_home home;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    // Salvagedesk: empty and disabled, nothing asked.
    write_registry_dword("Incremental Inventory", 1);
    write_registry_dword("Use Salvagedesk", 1);
    fake_services fake;
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    EXPECT_FALSE(page->form()->stock_number_box()->IsEnabled());
    page->Destroy();

    // A failed request leaves it empty and enabled, and says why.
    write_registry_dword("Use Salvagedesk", 0);
    fake.stock_fails = true;
    testing_support::notice_recorder notices;
    page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    ASSERT_TRUE(testing_support::wait_until([&] { return !notices.texts().empty(); }));
    EXPECT_TRUE(page->form()->stock_number_box()->IsEnabled());
    EXPECT_EQ(page->form()->stock_number_box()->GetValue(), "");
    frame->Destroy();
    testing_support::pump_events();
}

TEST(ListingPage, ASilentServerLeavesTheWindowResponsive)
{
    testing_support::temp_home home;
    write_registry_dword("Incremental Inventory", 1);
    // "/nextnumber" that answers only when the test lets it.
    // It opens on its own after the fault deadline, so that a page that
    // waited for it fails the test instead of hanging it.
    struct gate {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
        bool gave_up = false;
    };
    auto g = std::make_shared<gate>();
    fake_services fake;
    listing_page_services s = fake.make();
    s.next_stock_number = [g] {
        std::unique_lock lock(g->m);
        if (!g->cv.wait_for(lock, testing_support::fault_deadline, [&] { return g->open; }))
            g->gave_up = true;
        return std::string("999");
    };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", s);
    // Built while the server is still silent, and the window keeps handling events.
    {
        std::lock_guard lock(g->m);
        EXPECT_FALSE(g->gave_up) << "the page waited for the server";
    }
    bool handled = false;
    frame->CallAfter([&] { handled = true; });
    EXPECT_TRUE(testing_support::wait_until([&] { return handled; }));
    EXPECT_EQ(page->form()->stock_number_box()->GetValue(), "");
    // The page goes before the answer comes: the late answer is dropped.
    frame->Destroy();
    testing_support::pump_events();
    {
        std::lock_guard lock(g->m);
        g->open = true;
    }
    g->cv.notify_all();
    // The request has ended once only the test and its services hold the gate.
    EXPECT_TRUE(testing_support::wait_until([&] { return g.use_count() == 2; }));
}

TEST(ListingPage, ThreeQuickMpnEditsMakeOneLookup)
{
    testing_support::temp_home home;
    fake_services fake;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    listing_form_panel* form = page->form();
    ASSERT_TRUE(testing_support::wait_until([&] { return *fake.lookups == 1; }));   // the first count
    for (const char* text : {"45150-MEE-00", "45150-MEE-0", "45150-MEE-01"}) {
        form->mpn_box()->SetValue(text);
        testing_support::pump_events();
    }
    EXPECT_EQ(*fake.lookups, 1);
    ASSERT_TRUE(testing_support::wait_until([&] { return *fake.lookups == 2; }));
    // A pause to show that no later tick starts a third lookup: an absence has no condition to wait for.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    testing_support::pump_events();
    EXPECT_EQ(*fake.lookups, 2);
    EXPECT_EQ(form->fitment_lookups(), 2);
    frame->Destroy();
    testing_support::pump_events();
}

TEST(ListingPage, FitmentAnswersOfAnotherGenerationChangeNothing)
{
    testing_support::temp_home home;
    fake_services fake;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    const std::set<fitmentrow> rows{{"Honda", "CBR600RR", "", 2007, "Motorcycle"}};
    // eBay knows the vehicle: nothing asked.
    page->on_compatibility_values({"ABS"}, rows, page->generation());
    // An answer asked for by an earlier page or before a submit: dropped,
    // without a dialog (a modal dialog would hold this test).
    page->on_compatibility_values({}, rows, page->generation() - 1);
    EXPECT_FALSE(page->without_compatibility());
    EXPECT_EQ(page->session().chosen_part->category, "33564");
    frame->Destroy();
    testing_support::pump_events();
}

namespace {

wxButton* mismatch_button(const wxString& label)
{
    wxWindow* dialog = wxWindow::FindWindowByName("fitment mismatch");
    if (!dialog)
        return nullptr;
    for (wxWindow* child : dialog->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == label)
            return button;
    return nullptr;
}

void press(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

}

TEST(ListingPage, FitmentMismatchAsksWithoutHoldingTheLoop)
{
    testing_support::temp_home home;
    fake_services fake;
    const std::set<fitmentrow> rows{{"Honda", "CBR600RR", "", 2007, "Motorcycle"}};

    // The answer comes back from the button to the page that asked.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    frame->Show();
    page->on_compatibility_values({}, rows, page->generation());
    wxButton* go_on = mismatch_button("Continue without compatibility");
    ASSERT_NE(go_on, nullptr);
    wxWeakRef<wxWindow> dialog(wxGetTopLevelParent(go_on));
    EXPECT_FALSE(page->without_compatibility());
    press(go_on);
    EXPECT_TRUE(page->without_compatibility());
    testing_support::pump_events();
    EXPECT_FALSE(dialog);

    // The page goes while the question is up: the question goes with it.
    page->on_compatibility_values({}, rows, page->generation());
    go_on = mismatch_button("Continue without compatibility");
    ASSERT_NE(go_on, nullptr);
    dialog = wxGetTopLevelParent(go_on);
    page->Destroy();
    testing_support::pump_events();
    EXPECT_FALSE(dialog);

    // The main window closes while the question is up (it used to abort the
    // program: the window's end destroyed a dialog living in a modal loop).
    page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    wxWeakRef<wxFrame> window(frame);
    wxTheApp->CallAfter([window] {
        if (window)
            window->Close(true);
    });
    page->on_compatibility_values({}, rows, page->generation());
    go_on = mismatch_button("Continue without compatibility");
    ASSERT_NE(go_on, nullptr);
    dialog = wxGetTopLevelParent(go_on);
    testing_support::pump_events();
    testing_support::pump_events();
    EXPECT_FALSE(window);
    EXPECT_FALSE(dialog);
}

TEST(ListingPage, BuildingAgainKeepsThePicturesAndOneCaptureServer)
{
    testing_support::temp_home home;
    fake_services fake;
    listing_page_services s = fake.make();
    s.capture_server = true;
    s.capture_port = 0;
    listing_session session = demo_session();
    // Two pictures collected on an earlier visit.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    std::filesystem::create_directories(platform::photos_folder());
    for (int i = 0; i < 2; ++i) {
        const std::string path = platform::photos_folder() + "/picture" + std::to_string(i) + ".png";
        wxImage image(40, 30);
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
        session.pictures.push_back(wxString::FromUTF8(path));
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, session, "Caliper", "", s);
    EXPECT_EQ(page->photos()->pictures().size(), 2u);
    ASSERT_NE(page->capture(), nullptr);
    EXPECT_TRUE(page->capture()->running());
    const int first_port = page->capture()->port();

    // Back hands the session on; Next builds the page again from it.
    const listing_session back = page->session();
    page->Destroy();
    page = new listing_page(frame, back, "Caliper", "", s);
    EXPECT_EQ(page->photos()->pictures(), session.pictures);
    EXPECT_EQ(label_of(page, "pictureStatus"), "2 pictures added.");
    ASSERT_NE(page->capture(), nullptr);
    EXPECT_TRUE(page->capture()->running());
    (void)first_port;
    frame->Destroy();
    testing_support::pump_events();
}

TEST(ListingPage, BackThenNextCopiesAFileFromOutsideOnce)
{
    testing_support::temp_home home;
    fake_services fake;
    const std::string elsewhere = home.path() + "/My own pictures";
    std::filesystem::create_directories(elsewhere);
    const wxString door = wxString::FromUTF8(elsewhere + "/door.png");
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    ASSERT_TRUE(wxImage(40, 30).SaveFile(door, wxBITMAP_TYPE_PNG));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    ASSERT_TRUE(page->photos()->add_picture(door));
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));

    // Back, Next, and the same file added again.
    const listing_session back = page->session();
    page->Destroy();
    page = new listing_page(frame, back, "Caliper", "", fake.make());
    ASSERT_TRUE(page->photos()->add_picture(door));
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));
    EXPECT_EQ(page->photos()->pictures(), back.pictures);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(platform::photos_folder()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"door.png"});
    frame->Destroy();
    testing_support::pump_events();
}

TEST(ListingPage, ResearchRowsOpenPagesAndProposePrices)
{
    testing_support::temp_home home;
    std::vector<wxString> opened;
    const web_opener previous = set_web_opener([&](const wxString& url) { opened.push_back(url); });
    fake_services fake;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "research");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    searchresult sold;
    sold.item_id = "1";
    sold.url = "https://www.ebay.com/itm/1";
    sold.price = 4_usd;
    sold.shipping = 1_usd;
    searchresult script = sold;
    script.url = "javascript:alert(1)";
    script.price = 0_usd;
    script.shipping = 0_usd;
    page->research()->show_results({}, {sold, script}, "caliper", false, [] { return false; });
    wxListCtrl* list = page->research()->list(research_kind::sold);
    page->form()->price_box()->ChangeValue("4.99");
    page->form()->shipping()->rate_box(false, 0)->ChangeValue("1");

    auto event = [&](wxEventType type, long row) {
        wxListEvent e(type, list->GetId());
        e.SetEventObject(list);
        e.m_itemIndex = row;
        e.m_item.m_data = list->GetItemData(row);
        return e;
    };
    // The tile opens eBay's search; a sold row proposes its price.
    wxListEvent tile = event(wxEVT_LIST_ITEM_SELECTED, 0);
    page->on_research_activated(tile);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("caliper"), wxString::npos);
    wxListEvent picked = event(wxEVT_LIST_ITEM_SELECTED, 1);
    page->on_research_activated(picked);
    EXPECT_EQ(page->form()->price_box()->GetValue(), "3.99");
    // Opening a row opens its page, http(s) only.
    wxListEvent activated = event(wxEVT_LIST_ITEM_ACTIVATED, 1);
    page->on_link(activated);
    EXPECT_EQ(opened.back(), "https://www.ebay.com/itm/1");
    wxListEvent hostile = event(wxEVT_LIST_ITEM_ACTIVATED, 2);
    page->on_link(hostile);
    EXPECT_EQ(opened.size(), 2u);

    set_web_opener(previous);
    frame->Destroy();
    testing_support::pump_events();
}

TEST(ListingPage, NextThatStopsSaysWhyAndKeepsThePage)
{
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    fake_services fake;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    bool submitted = false;
    // No PayPal address is set up: the assembly stops off the GUI thread.
    page->list_item([&](const listing_session&) { submitted = true; });
    EXPECT_TRUE(page->assembling());
    page->list_item([&](const listing_session&) { submitted = true; });   // a second Next waits
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->assembling(); }));
    EXPECT_FALSE(submitted);
    EXPECT_EQ(notices.texts(), std::vector<std::string>{"PayPal is not specified. Please enter at File > Settings."});
    frame->Destroy();
    testing_support::pump_events();
}

// The part's MPN entries may need the maker's server: Next reads them off
// the GUI thread, with the assembly, so a slow server never holds the window.
TEST(ListingPage, NextReadsTheMpnEntriesOffTheGuiThread)
{
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    fake_services fake;
    listing_page_services services = fake.make();
    std::atomic<bool> read_on_gui_thread{false};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    services.mpn_entries = [&read_on_gui_thread, released] {
        read_on_gui_thread = wxThread::IsMain();
        released.wait_for(std::chrono::seconds(60));   // a slow reading, until the test lets it end
        return std::vector<mpnentry>{};
    };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", std::move(services));
    const auto started = std::chrono::steady_clock::now();
    page->list_item(nullptr);
    // A Next that read on the GUI thread would wait out the whole slow reading.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_TRUE(page->assembling());
    release.set_value();
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->assembling(); }));
    EXPECT_FALSE(read_on_gui_thread);
    frame->Destroy();
    testing_support::pump_events();
}

// In a window narrower than the form needs (the demo's first window on a
// 1024x768 screen is 819 wide), the form scrolls sideways instead of
// squeezing its rows: every control keeps its best width, and GTK reports
// no widget given less room than it needs.
namespace {

// The window of a kind under `root` whose label satisfies `wanted`.
template <class W>
W* find_labelled(wxWindow* root, const std::function<bool(const wxString&)>& wanted)
{
    std::vector<wxWindow*> todo{root};
    while (!todo.empty()) {
        wxWindow* w = todo.back();
        todo.pop_back();
        for (wxWindow* c : w->GetChildren())
            todo.push_back(c);
        if (auto* found = dynamic_cast<W*>(w); found && found->IsShown() && wanted(found->GetLabel()))
            return found;
    }
    return nullptr;
}

// A frame as the main window is: its menus, its banner of Back, Home and
// Next, its status line; the page gets the room that window leaves it.
wxFrame* main_window_like(wxSize size)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing", wxPoint(0, 0), size);
    auto* menus = new wxMenuBar;
    for (const char* title : {"&File", "&Tools", "&Help"})
        menus->Append(new wxMenu, title);
    frame->SetMenuBar(menus);
    wxToolBar* banner = frame->CreateToolBar();
    const wxBitmap back = load_png(102), home = load_png(104), next = load_png(103);
    banner->SetToolBitmapSize(wxSize(std::max({back.GetWidth(), home.GetWidth(), next.GetWidth()}),
                                     std::max({back.GetHeight(), home.GetHeight(), next.GetHeight()})));
    for (const wxBitmap& tool : {back, home, next})
        banner->AddTool(wxID_ANY, " ", tool);
    banner->Realize();
    frame->CreateStatusBar(2);
    frame->SetSize(size);
    return frame;
}

// Where a window lies in `root`, every window between scrolled back to its
// start.
wxRect unscrolled_rect(wxWindow* window, wxWindow* root)
{
    wxRect r = window->GetRect();
    for (wxWindow* parent = window->GetParent(); parent && parent != root; parent = parent->GetParent()) {
        if (auto* scrolled = dynamic_cast<wxScrollHelper*>(parent))
            r.SetPosition(scrolled->CalcUnscrolledPosition(r.GetPosition()));
        r.Offset(parent->GetPosition() + parent->GetClientAreaOrigin());
    }
    return r;
}

}

// The page in the main window of a 1024x768 screen (four fifths of the
// screen; and narrower), on the whole of that screen, and in the main window
// of a 1920x1080 screen: every named control lies inside the page, whole,
// without the form scrolling sideways (the form and the pictures scroll
// down where they must), no two overlap, the preview shows a 4:3 picture at
// least 120 px tall, whole, and the thumbnails show a whole row. Where the
// room allows, the thumbnails are as tall as they always were (150 px).
TEST(ListingPage, OnA1024x768ScreenEveryControlIsWholeAndTheThumbnailsShow)
{
    testing_support::temp_home home;
    testing_support::gtk_criticals criticals;
    ASSERT_TRUE(criticals.watching());
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const std::string picture = home.path() + "/picture.png";
    ASSERT_TRUE(wxImage(640, 480).SaveFile(wxString::FromUTF8(picture), wxBITMAP_TYPE_PNG));
    struct screen {
        wxSize window;
        int strip_at_least;
        bool pictures_scroll;   // the pictures may scroll down
    };
    // (790x614: a form wider than the demo's, as a seller's own shipping
    // services make it, leaves the pictures too narrow for the buttons beside
    // the preview.)
    for (const screen& on : {screen{wxSize(819, 614), 64, true}, screen{wxSize(790, 614), 64, true},
                             screen{wxSize(1024, 768), 64, false}, screen{wxSize(1536, 864), photo_strip_height, false}}) {
        const wxSize size = on.window;
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        wxFrame* frame = main_window_like(size);
        fake_services fake;
        listing_page_services s = fake.make();   // with "Fits"
        listing_session session = demo_session();
        session.pictures = {wxString::FromUTF8(picture)};
        auto* page = new listing_page(frame, session, "Honda CBR600RR Front Left Brake Caliper", "D", s);
        frame->Show();
        frame->SendSizeEvent();
        ASSERT_TRUE(testing_support::wait_for_drawn_frames(frame));
        ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));
        testing_support::pump_events();
        ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));

        listing_form_panel* form = page->form();
        wxStaticBitmap* preview = page->photos()->preview();
        std::vector<std::pair<const char*, wxWindow*>> named{
            {"title", form->title_box()},
            {"title counter", form->title_counter_label()},
            {"description", form->description_box()},
            {"price", form->price_box()},
            {"MPN", form->mpn_box()},
            {"Fits", form->fits_button()},
            {"video", form->video_box()},
            {"Browse...", find_labelled<wxButton>(form, [](const wxString& l) { return l == "Browse..."; })},
            {"Save for part", find_labelled<wxButton>(form, [](const wxString& l) { return l.StartsWith("Save"); })},
            {"service", form->shipping()->service_box(false, 0)},
            {"rate", form->shipping()->rate_box(false, 0)},
            {"preview", preview},
            {"thumbnails", page->photos()->list()},
        };
        for (wxWindow* button : page->photos()->GetChildren())
            if (dynamic_cast<wxBitmapButton*>(button))
                named.emplace_back("picture button", button);
        // Where each lies in the page, the form and the pictures scrolled
        // back to their start.
        const wxRect in_page(wxPoint(0, 0), page->GetClientSize());
        std::vector<std::pair<const char*, wxRect>> placed;
        for (const auto& [name, window] : named) {
            ASSERT_NE(window, nullptr) << name;
            const wxRect r = unscrolled_rect(window, page);
            // Labels and buttons show their text whole.
            if (dynamic_cast<wxStaticText*>(window) || dynamic_cast<wxButton*>(window))
                EXPECT_GE(r.width + 1, window->GetBestSize().x) << name << " is " << r.width << " wide";
            EXPECT_GE(r.GetLeft(), 0) << name;
            EXPECT_LE(r.GetRight(), in_page.GetRight()) << name << " ends at " << r.GetRight();
            placed.emplace_back(name, r);
        }
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE(placed[i].second.Intersects(placed[j].second))
                    << placed[i].first << " overlaps " << placed[j].first;
        // Nothing scrolls sideways: every row fits its width.
        for (wxWindow* scrolled : {static_cast<wxWindow*>(form), static_cast<wxWindow*>(page->photos())})
            EXPECT_LE(scrolled->GetVirtualSize().x, scrolled->GetClientSize().x + 1);
        if (!on.pictures_scroll)
            EXPECT_LE(page->photos()->GetVirtualSize().y, page->photos()->GetClientSize().y + 1)
                << "the pictures scroll down";
        // The preview shows the picture whole, at least 120 px tall.
        EXPECT_GE(preview->GetSize().x, 160) << "the preview is " << preview->GetSize().x << " wide";
        EXPECT_GE(preview->GetSize().y, 120) << "the preview is " << preview->GetSize().y << " tall";
        // (Made for the size the preview has: it fills its width or its
        // height.)
        const auto shown = [&] { return preview->GetBitmap().IsOk() ? preview->GetBitmap().GetSize() : wxSize(); };
        EXPECT_TRUE(testing_support::wait_until([&] {
            return !page->photos()->busy() && std::abs(shown().x * 3 - shown().y * 4) <= 4 &&
                   (shown().x + 2 >= preview->GetSize().x || shown().y + 2 >= preview->GetSize().y);
        })) << "the preview shows " << shown().x << "x" << shown().y << " in " << preview->GetSize().x << "x"
            << preview->GetSize().y;
        EXPECT_GE(shown().y, 120);
        EXPECT_LE(shown().x, preview->GetSize().x);
        EXPECT_LE(shown().y, preview->GetSize().y);
        // A whole row of thumbnails shows.
        wxListCtrl* thumbnails = page->photos()->list();
        ASSERT_EQ(thumbnails->GetItemCount(), 1);
        wxRect item;
        ASSERT_TRUE(thumbnails->GetItemRect(0, item));
        EXPECT_GE(thumbnails->GetClientSize().y, on.strip_at_least);
        EXPECT_LE(item.GetBottom(), thumbnails->GetClientSize().y) << "the thumbnails show only their tops";
        frame->Destroy();
        testing_support::pump_events();
    }
    EXPECT_EQ(criticals.messages(), std::vector<std::string>{});
}

// A search held by a silent server: both research headers say it is
// searching until it answers.
TEST(ListingPage, AHeldSearchSaysItIsSearching)
{
    testing_support::temp_home home;
    auto hold = std::make_shared<testing_support::thread_hold>();
    fake_services fake;
    listing_page_services s = fake.make();
    s.research = [hold] {
        research_services r;
        r.active_search = [hold](const std::string&, money, money, bool) {
            hold->wait();
            searchresult offer;
            offer.item_id = "1";
            offer.price = 20_usd;
            return std::vector<searchresult>{offer};
        };
        r.sold.fetch = [](const std::string&) { return std::string("<html><body></body></html>"); };
        return r;
    };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "research");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", s);
    auto header = [&](research_kind kind) { return page->research()->header(kind)->GetLabel().utf8_string(); };
    page->search_box()->ChangeValue("caliper");
    page->search_prices();
    EXPECT_EQ(header(research_kind::active), "Active: searching...");
    EXPECT_EQ(header(research_kind::sold), "Sold: searching...");
    ASSERT_TRUE(testing_support::wait_until([&] { return hold->reached.load(); }));
    testing_support::pump_events();
    EXPECT_EQ(header(research_kind::active), "Active: searching...");

    hold->release();
    // The searches answered: the headers count what came.
    ASSERT_TRUE(testing_support::wait_until(
        [&] { return header(research_kind::active).find("searching") == std::string::npos; }, 30000));
    EXPECT_EQ(header(research_kind::active).rfind("Active (", 0), 0u) << header(research_kind::active);
    EXPECT_EQ(header(research_kind::sold).find("searching"), std::string::npos);
    frame->Destroy();
    testing_support::pump_events();
}

TEST(ListingPage, ANarrowFormScrollsInsteadOfSqueezing)
{
    testing_support::temp_home home;
    testing_support::gtk_criticals criticals;
    ASSERT_TRUE(criticals.watching());
    for (wxSize size : {wxSize(819, 614), wxSize(1024, 768)}) {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "listing", wxPoint(0, 0), size);
        fake_services fake;
        auto* page = new listing_page(frame, demo_session(), "T", "D", fake.make());
        frame->Show();
        frame->SendSizeEvent();
        ASSERT_TRUE(testing_support::wait_for_drawn_frames(frame));
        int radios = 0;
        std::vector<wxWindow*> todo{page};
        while (!todo.empty()) {
            wxWindow* w = todo.back();
            todo.pop_back();
            for (wxWindow* c : w->GetChildren())
                todo.push_back(c);
            if (auto* r = dynamic_cast<wxRadioButton*>(w); r && r->IsShown()) {
                ++radios;
                EXPECT_GE(r->GetSize().x, r->GetBestSize().x) << size.x << " " << r->GetLabel();
            }
        }
        EXPECT_GE(radios, 4);
        frame->Destroy();
        testing_support::pump_events();
    }
    EXPECT_EQ(criticals.messages(), std::vector<std::string>{});
}

// A kept sash position is honoured as far as the form keeps the width its
// rows need: one dragged far right on a wider screen would leave "Fits",
// "Browse..." and "Save for part" beyond the form's edge.
TEST(ListingPage, AKeptSashLeavesTheFormTheWidthItsRowsNeed)
{
    testing_support::temp_home home;
    for (int kept : {300, 1200}) {
        setting::vertical_split.set(kept);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "listing", wxPoint(0, 0), wxSize(1280, 800));
        fake_services fake;
        auto* page = new listing_page(frame, demo_session(), "T", "D", fake.make());
        frame->Show();
        frame->SendSizeEvent();
        wxSplitterWindow* left_right = nullptr;
        std::vector<wxWindow*> todo{page};
        while (!todo.empty() && !left_right) {
            wxWindow* w = todo.back();
            todo.pop_back();
            for (wxWindow* c : w->GetChildren())
                todo.push_back(c);
            if (auto* s = dynamic_cast<wxSplitterWindow*>(w); s && dynamic_cast<wxSplitterWindow*>(s->GetParent()))
                left_right = s;
        }
        ASSERT_NE(left_right, nullptr);
        const int needs = page->form()->GetSizer()->CalcMin().x;
        ASSERT_TRUE(testing_support::wait_until([&] {
            return left_right->GetClientSize().x >= 1000 && left_right->GetSashPosition() > 0 &&
                   (kept == 300 ? left_right->GetSashPosition() == 300 : page->form()->GetSize().x >= needs);
        }, 10000)) << kept << ": sash " << left_right->GetSashPosition() << ", form " << page->form()->GetSize().x
                   << " of " << needs;
        EXPECT_EQ(setting::vertical_split.get(), kept);   // the kept position itself stays
        frame->Destroy();
        testing_support::pump_events();
    }
}

// --- Next, and leaving the page while it assembles ------------------------------

namespace {

// Holds the assembly at one step until the test lets it go on.
using assembly_hold = testing_support::thread_hold;

// Waits for the work started off the GUI thread, the GUI thread answering
// what that work asks of it meanwhile.
bool background_work_done()
{
    auto done = testing_support::bounded_async([] { platform::wait_for_background_work(); });
    return testing_support::wait_until(
        [&] { return done.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
}

enum class hold_at { nowhere, lookups, stock_number };

// A page whose Next assembles for real from the form and the settings; the
// lookups are local, the stock number and the upload are counted.
struct next_env {
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    fake_services fake;
    std::shared_ptr<assembly_hold> hold = std::make_shared<assembly_hold>();
    std::shared_ptr<std::atomic<int>> told = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> uploads = std::make_shared<std::atomic<int>>(0);
    // Runs as the assembly looks the item's conditions up (a failure of the lookup).
    std::shared_ptr<std::function<void()>> lookup = std::make_shared<std::function<void()>>();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "listing", wxDefaultPosition, wxSize(1280, 800));
    listing_page* page = nullptr;
    // The status line the page writes.
    std::shared_ptr<wxString> status_line = std::make_shared<wxString>();

    // entries: the part's MPN entries as Next reads them (none: not asked).
    explicit next_env(hold_at where, std::function<std::vector<mpnentry>()> entries = {})
    {
        set_my_paypal("seller@example.com");
        set_my_postal_code("97201");
        set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
        listing_page_services s = fake.make();
        s.mpn_entries = std::move(entries);
        auto held = hold;
        auto stock = told;
        s.assembly = [held, stock, where, lookup = lookup](question_parent parent) {
            listing_services a = default_listing_services(std::move(parent));
            a.lookup_fitment = [](const std::set<wxString>&) { return std::set<fitmentrow>{}; };
            a.condition_values = [held, where, lookup] {
                if (where == hold_at::lookups)
                    held->wait();
                if (*lookup)
                    (*lookup)();
                return std::map<int, std::string>{{3000, "Used"}};
            };
            a.store_categories = [] { return std::map<wxString, std::string>{}; };
            a.needs_upc = [](const std::string&) { return false; };
            a.upc_unavailable_text = [] { return std::string(); };
            a.tell_stock_number = [held, stock, where](const std::string&) {
                if (where == hold_at::stock_number)
                    held->wait();
                ++*stock;
            };
            return a;
        };
        auto started = uploads;
        s.start_upload = [started](const listing&, const std::string&, const listing_session&) { ++*started; };
        s.status = {[line = status_line](const wxString& text) { *line = text; },
                    [line = status_line](const wxString& text) {
                        if (*line == text)
                            line->clear();
                    }};
        page = new listing_page(frame, demo_session(), "Caliper", "Good", s);
        frame->Show();
        page->form()->price_box()->ChangeValue("49.99");
        choose_first_service(page->form()->shipping()->service_box(false, 0));
    }
    ~next_env()
    {
        hold->release();
        if (frame)
            frame->Destroy();
        testing_support::pump_events();
        background_work_done();
        testing_support::pump_events();
    }

    static wxString choose_first_service(wxChoice* box)
    {
        if (!box)
            return wxString();
        for (unsigned i = 0; i < box->GetCount(); ++i)
            if (auto* code = dynamic_cast<wxStringClientData*>(box->GetClientObject(i))) {
                box->SetSelection(static_cast<int>(i));
                return code->GetData();
            }
        return wxString();
    }

    bool reached() { return testing_support::wait_until([this] { return hold->reached.load(); }); }
};

// Counts the modal dialogs and answers each with Yes.
struct dialog_counter : wxModalDialogHook {
    int shown = 0;
    dialog_counter() { Register(); }
    ~dialog_counter() override { Unregister(); }
    int Enter(wxDialog*) override
    {
        ++shown;
        return wxID_YES;
    }
    void Exit(wxDialog*) override {}
};

}

// The free-international question of an assembly whose page went meanwhile
// is declined without being shown (it used to be asked with the destroyed
// page as its parent).
TEST(ListingPage, AQuestionWhosePageIsGoneIsDeclined)
{
    next_env env(hold_at::lookups);
    dialog_counter dialogs;
    shipping_section* shipping = env.page->form()->shipping();
    if (shipping->international_count() == 0)
        shipping->add_international_row();
    const wxString intl = next_env::choose_first_service(shipping->service_box(true, 0));
    ASSERT_FALSE(intl.empty());
    shipping->restore_first_row(true, true, "0", intl);
    bool submitted = false;
    env.page->list_item([&](const listing_session&) { submitted = true; });
    ASSERT_TRUE(env.reached());
    env.page->Destroy();
    testing_support::pump_events();
    env.hold->release();
    background_work_done();
    testing_support::pump_events();
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_FALSE(submitted);
    EXPECT_EQ(*env.uploads, 0);
}

// The part's MPN data that the maker's server cannot give (a reply that
// cannot be read, a refusal) stops Next with the failure, never lists the
// part as one without members' numbers.
TEST(ListingPage, NextStopsWhenThePartsMpnDataCannotBeLoaded)
{
    for (const standin::scripted_reply& reply :
         {standin::scripted_reply{200, "{\"honda\": ", "application/json", {}, -1},
          standin::scripted_reply{403, "no", "text/plain", {}, -1}}) {
        SCOPED_TRACE(reply.status);
        testing_support::standin_fixture standin;
        reset_mpn_for_tests();
        next_env env(hold_at::nowhere, [] {
            model honda;
            honda.make = "Honda";
            const modelrange line{"CBR600RR", "", 2007, 2012};
            return mpn_entries_for("Front Brake Caliper", honda, &line, 2009);
        });
        write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
        standin.server().script("GET", "/media/mpn/by-part/front brake caliper.json", reply);
        testing_support::box_recorder boxes;
        bool submitted = false;
        env.page->list_item([&](const listing_session&) { submitted = true; });
        ASSERT_TRUE(testing_support::wait_until([&] { return !env.page->assembling(); }));
        background_work_done();
        testing_support::pump_events();
        EXPECT_FALSE(submitted);
        EXPECT_EQ(*env.uploads, 0);
        std::vector<std::string> told = boxes.boxes;
        for (const std::string& text : env.notices.texts())
            told.push_back(text);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("front brake caliper"), std::string::npos) << told[0];
        testing_support::take_handler_exceptions();
        reset_mpn_for_tests();
    }
}

// Back or Home while Next assembles: during the lookups the page may go and
// nothing is written, told or listed; once the assembly writes, the page
// stays and the listing reaches its upload; a listing finished after its
// page went still reaches its upload.
TEST(ListingPage, LeavingWhileNextAssemblesLosesNothingAndHalfDoesNothing)
{
    {
        SCOPED_TRACE("during the lookups");
        next_env env(hold_at::lookups);
        env.page->form()->mileage_box()->ChangeValue("12000");
        env.page->list_item(nullptr);
        ASSERT_TRUE(env.reached());
        EXPECT_TRUE(env.page->can_leave_assembly());
        EXPECT_TRUE(env.page->leave_assembly());
        env.page->Destroy();
        testing_support::pump_events();
        env.hold->release();
        background_work_done();
        testing_support::pump_events();
        EXPECT_EQ(*env.told, 0);
        EXPECT_EQ(*env.uploads, 0);
        EXPECT_EQ(read_registry_string("Mileage"), "");
        EXPECT_TRUE(env.notices.texts().empty());
    }
    {
        SCOPED_TRACE("while it tells the stock number");
        next_env env(hold_at::stock_number);
        bool submitted = false;
        env.page->list_item([&](const listing_session&) { submitted = true; });
        EXPECT_EQ(*env.status_line, "Preparing the listing...");
        ASSERT_TRUE(env.reached());
        EXPECT_FALSE(env.page->can_leave_assembly());
        EXPECT_FALSE(env.page->leave_assembly());
        env.hold->release();
        ASSERT_TRUE(testing_support::wait_until([&] { return !env.page->assembling(); }));
        EXPECT_TRUE(submitted);
        EXPECT_EQ(*env.told, 1);
        EXPECT_EQ(*env.uploads, 1);
        EXPECT_EQ(*env.status_line, "");
    }
    {
        SCOPED_TRACE("the page goes after the assembly wrote");
        next_env env(hold_at::stock_number);
        env.page->list_item(nullptr);
        ASSERT_TRUE(env.reached());
        env.page->Destroy();
        testing_support::pump_events();
        env.hold->release();
        ASSERT_TRUE(testing_support::wait_until([&] { return env.uploads->load() == 1; }));
        EXPECT_EQ(*env.told, 1);
    }
}

// Next in an outage of eBay: one word, which says that the listing was
// stopped and is kept on the page; the outage's box the first time, one
// line (no box) for a second Next in the same outage.
TEST(ListingPage, NextInAnOutageSaysTheListingWasStoppedAndKept)
{
    next_env env(hold_at::nowhere);
    testing_support::box_recorder boxes;
    platform::forget_outages();
    *env.lookup = [] {
        platform::server_unreachable("eBay", "127.0.0.1:9", "the item's conditions were not read",
                                     "It is out of service.");
        throw platform::unreachable_error(
            platform::outage_text("eBay", "127.0.0.1:9", "the item's conditions were not read", "It is out of service."));
    };
    for (const platform::notice_kind kind : {platform::notice_kind::message, platform::notice_kind::notification}) {
        SCOPED_TRACE(kind == platform::notice_kind::message ? "first Next" : "second Next");
        env.notices.texts();
        const size_t before = env.notices.notices().size();
        env.page->list_item(nullptr);
        ASSERT_TRUE(testing_support::wait_until([&] { return !env.page->assembling(); }));
        background_work_done();
        testing_support::pump_events();
        const std::vector<platform::notice> said = env.notices.notices();
        ASSERT_EQ(said.size(), before + 1);
        EXPECT_EQ(said.back().kind, kind);
        EXPECT_NE(said.back().text.find("eBay"), std::string::npos) << said.back().text;
        EXPECT_NE(said.back().text.find("The listing was stopped and is kept on the page."), std::string::npos)
            << said.back().text;
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(*env.uploads, 0);
        EXPECT_TRUE(env.page->form()->IsEnabled());
    }
    platform::forget_outages();
}

// While Next assembles, the page shows the busy cursor and holds the form;
// the rest of the program is not busy (the menus and Back still answer).
// Both end with the hand-over.
TEST(ListingPage, NextIsBusyOverThePageAlone)
{
    next_env env(hold_at::lookups);
    env.page->list_item(nullptr);
    ASSERT_TRUE(env.reached());
    EXPECT_TRUE(env.page->GetCursor().IsOk());
    EXPECT_FALSE(wxIsBusy());
    EXPECT_FALSE(env.page->form()->IsEnabled());
    env.hold->release();
    ASSERT_TRUE(testing_support::wait_until([&] { return !env.page->assembling(); }));
    EXPECT_FALSE(env.page->GetCursor().IsOk());
    EXPECT_TRUE(env.page->form()->IsEnabled());
    EXPECT_EQ(*env.uploads, 1);
}

// The seller's answer to the mismatch question counts for the page, also
// when a Next stopped while the question was open.
TEST(ListingPage, TheMismatchAnswerHoldsAfterANextThatStopped)
{
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    fake_services fake;
    const std::set<fitmentrow> rows{{"Honda", "CBR600RR", "", 2007, "Motorcycle"}};
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    frame->Show();
    page->on_compatibility_values({}, rows, page->generation());
    wxButton* go_on = mismatch_button("Continue without compatibility");
    ASSERT_NE(go_on, nullptr);
    // No PayPal address: this Next stops with its message.
    page->list_item(nullptr);
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->assembling(); }));
    ASSERT_EQ(notices.texts().size(), 1u);
    press(go_on);
    EXPECT_TRUE(page->without_compatibility());
    frame->Destroy();
    testing_support::pump_events();
}

// "Save for part" saves the rows into the catalogue's template and says so
// under the program's name (not the test executable's) once the server took
// the save; a refused save, or one that cannot reach the server, says only
// that; a template that left the catalogue since the listing began (renamed,
// deleted) is not saved, and the seller is told.
TEST(ListingPage, SaveForPartSaysSoOnlyOnceTheServerTookIt)
{
    testing_support::loopback_server server;
    server.http().Post("/parts.json", [](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        res.set_content("42", "text/plain");
    });
    server.http().Post("/refused/parts.json", [](const httplib::Request&, httplib::Response& res) {
        res.status = 403;
        res.set_content("not yours", "text/plain");
    });
    server.start();
    const struct {
        const char* what;
        std::string server_url;
        bool saved;
        bool in_catalogue = true;
    } cases[] = {
        {"taken", server.base_url(), true},
        {"refused", server.base_url() + "/refused", false},
        {"unreachable", testing_support::nowhere(), false},
        {"the template gone", server.base_url(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::temp_home home;
        testing_support::notice_recorder notices;
        write_registry_string(wxString::FromUTF8(c.server_url), "Server URL");
        set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
        fake_services fake;
        listing_session session = demo_session();
        {
            parts_ref parts;   // the catalogue, without a download
            parts->push_back(*session.chosen_part);
            if (!c.in_catalogue)
                parts->back().title = "Rear Brake Caliper";   // renamed since
        }
        auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
        auto* page = new listing_page(frame, session, "Caliper", "", fake.make());
        next_env::choose_first_service(page->form()->shipping()->service_box(false, 0));
        page->on_save_shipping_for_part();
        // The save's outcome comes from a network thread (the notice of a
        // taken save through the GUI thread).
        ASSERT_TRUE(testing_support::wait_until([&] { return !notices.notices().empty(); }));
        background_work_done();
        testing_support::pump_events();
        int saved = 0, failed = 0;
        for (const platform::notice& n : notices.notices()) {
            const bool said_saved = n.kind == platform::notice_kind::notification &&
                                    n.text == "Shipping settings saved for Front Brake Caliper" &&
                                    n.caption == "Partwright";
            saved += said_saved;
            failed += !said_saved;
        }
        EXPECT_EQ(saved, c.saved ? 1 : 0);
        EXPECT_EQ(failed > 0, !c.saved);
        if (!c.in_catalogue)
            EXPECT_EQ(notices.texts(), std::vector<std::string>{not_saved_for_a_template_gone(*session.chosen_part)});
        {
            // Taken, the template keeps the shipping; refused, it is as the
            // server holds it: not at all, as it never came from there.
            parts_ref parts;
            ASSERT_EQ(parts->size(), c.saved || !c.in_catalogue ? 1u : 0u);
            if (!parts->empty())
                EXPECT_EQ(parts->back().domestic.options.empty(), !c.saved);
            parts->clear();
        }
        frame->Destroy();
        testing_support::pump_events();
    }
    platform::forget_outages();   // the unreachable server's outage ends with the test
}

// "Save for part" takes the package boxes as whole numbers: a box that holds
// none ("3 lb", once read as 3) saves nothing and says which.
TEST(ListingPage, SaveForPartRefusesAPackageBoxThatHoldsNoCount)
{
    testing_support::loopback_server server;
    std::atomic<int> posts{0};
    server.http().Post("/parts.json", [&posts](const httplib::Request&, httplib::Response& res) {
        ++posts;
        res.set_content("42", "text/plain");
    });
    server.start();
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    write_registry_string(wxString::FromUTF8(server.base_url()), "Server URL");
    set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
    fake_services fake;
    listing_session session = demo_session();
    {
        parts_ref parts;
        parts->push_back(*session.chosen_part);
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, session, "Caliper", "", fake.make());
    next_env::choose_first_service(page->form()->shipping()->service_box(false, 0));
    auto* pounds = dynamic_cast<wxTextCtrl*>(page->form()->control_of(listing_fields::weight_major));
    ASSERT_NE(pounds, nullptr);
    pounds->ChangeValue("3 lb");
    page->on_save_shipping_for_part();
    background_work_done();
    testing_support::pump_events();
    EXPECT_EQ(notices.texts(), std::vector<std::string>{"Weight is invalid."});
    EXPECT_EQ(posts.load(), 0);
    {
        parts_ref parts;
        EXPECT_TRUE(parts->back().domestic.options.empty());
        EXPECT_EQ(parts->back().weight_major, 3);
        parts->pop_back();
    }
    frame->Destroy();
    testing_support::pump_events();
}

// On a fresh install the page makes the photos folder that the cameras and
// the phone write into.
TEST(ListingPage, BuildingMakesThePhotosFolder)
{
    testing_support::temp_home home;
    fake_services fake;
    ASSERT_FALSE(std::filesystem::exists(platform::photos_folder()));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    new listing_page(frame, demo_session(), "Caliper", "", fake.make());
    EXPECT_TRUE(std::filesystem::is_directory(platform::photos_folder()));
    frame->Destroy();
    testing_support::pump_events();
}

// Next hands the pictures on only once the seller's queued edits are in the
// files; the window stays responsive meanwhile.
TEST(ListingPage, NextWaitsForQueuedPictureEdits)
{
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    fake_services fake;
    listing_page_services services = fake.make();
    std::mutex mutex;
    std::vector<wxSize> sizes_at_assembly;
    services.mpn_entries = [&] {
        std::vector<wxSize> sizes;
        for (int i = 0; i < 8; ++i)
            sizes.push_back(load_stored_picture(wxString::FromUTF8(platform::photos_folder() + "/big" +
                                                                   std::to_string(i) + ".png"))
                                .GetSize());
        std::lock_guard lock(mutex);
        sizes_at_assembly = sizes;
        return std::vector<mpnentry>{};
    };
    listing_session session = demo_session();
    std::filesystem::create_directories(platform::photos_folder());
    for (int i = 0; i < 8; ++i) {
        const std::string path = platform::photos_folder() + "/big" + std::to_string(i) + ".png";
        wxImage image(1200, 800);
        ASSERT_TRUE(save_picture(image, wxString::FromUTF8(path)));
        session.pictures.push_back(wxString::FromUTF8(path));
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, session, "Caliper", "", std::move(services));
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));
    for (int i = 0; i < 8; ++i)
        page->photos()->select(i, true);
    page->photos()->rotate_selected(true);
    page->list_item(nullptr);
    page->list_item(nullptr);   // a second Next while waiting does nothing more
    ASSERT_TRUE(testing_support::wait_until([&] { return page->assembling(); }));
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->assembling(); }));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(sizes_at_assembly, std::vector<wxSize>(8, wxSize(800, 1200)));
    }
    EXPECT_EQ(notices.texts(), std::vector<std::string>{"PayPal is not specified. Please enter at File > Settings."});
    frame->Destroy();
    testing_support::pump_events();
}

// A Next the assembly refuses leaves the phone's page working: the server
// stops only when the listing goes to its upload.
TEST(ListingPage, PhoneUploadsStillArriveAfterARefusedNext)
{
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    fake_services fake;
    listing_page_services s = fake.make();
    s.capture_server = true;
    s.capture_port = 0;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, demo_session(), "Caliper", "", s);
    page->list_item(nullptr);
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->assembling(); }));
    ASSERT_EQ(notices.texts().size(), 1u);
    ASSERT_NE(page->capture(), nullptr);
    ASSERT_TRUE(page->capture()->running());

    wxImage picture(64, 48);
    picture.SetRGB(wxRect(0, 0, 64, 48), 200, 40, 40);
    const std::string file = home.path() + "/phone.png";
    ASSERT_TRUE(save_picture(picture, wxString::FromUTF8(file)));
    httplib::Client phone("127.0.0.1", page->capture()->port());
    httplib::MultipartFormDataItems form{{"file", testing_support::read_file(file), "phone.png", "image/png"}};
    auto posted = phone.Post("/" + HttpCaptureServer::token() + "/", form);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 200);
    ASSERT_TRUE(testing_support::wait_until([&] { return page->photos()->pictures().size() == 1; }));
    frame->Destroy();
    testing_support::pump_events();
}

// What Back uses: the page waits for the photo list's queued work once (the
// latest request goes on then), and goes on at once when there is none.
TEST(ListingPage, LeavingWaitsOnceForQueuedPictureEdits)
{
    testing_support::temp_home home;
    fake_services fake;
    listing_session session = demo_session();
    std::filesystem::create_directories(platform::photos_folder());
    const std::string path = platform::photos_folder() + "/big.png";
    ASSERT_TRUE(save_picture(wxImage(1600, 1200), wxString::FromUTF8(path)));
    session.pictures.push_back(wxString::FromUTF8(path));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, session, "Caliper", "", fake.make());
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));
    page->photos()->focus(0);
    page->photos()->rotate_selected(true);
    int left = 0;
    wxSize seen;
    int replaced = 0;
    page->hand_back([&](const listing_session&) { ++replaced; });
    page->hand_back([&](const listing_session& handed) {   // a later press while waiting
        ++left;
        seen = load_stored_picture(handed.pictures.at(0)).GetSize();
    });
    EXPECT_EQ(left, 0);
    ASSERT_TRUE(testing_support::wait_until([&] { return left == 1; }));
    EXPECT_EQ(seen, wxSize(1200, 1600));
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));
    testing_support::pump_events();
    EXPECT_EQ(left, 1);
    EXPECT_EQ(replaced, 0);
    page->hand_back([&](const listing_session&) { ++left; });   // nothing under way: at once
    EXPECT_EQ(left, 2);
    frame->Destroy();
    testing_support::pump_events();
}

// Every completion that proposes a value into a box the seller can edit,
// held on its way while the seller works in the box: once the answers have
// come and the page handled them, what the seller typed stands and the
// seller types on; a box the seller emptied stays empty; a box left alone
// takes the proposal.
TEST(ListingPage, ALateAnswerLeavesWhatTheSellerTyped)
{
    struct row {
        const char* completion;
        wxTextCtrl* (*box)(listing_page&);
        const char* proposed;
    };
    const row rows[] = {
        {"the first research's price", [](listing_page& p) { return p.form()->price_box(); }, "42.11"},
        {"the first research's Buy It Now price", [](listing_page& p) { return p.form()->buy_it_now_box(); }, "63.17"},
        {"the next stock number", [](listing_page& p) { return p.form()->stock_number_box(); }, "123"},
    };
    enum class seller { types_on, empties, leaves_alone };
    for (const row& r : rows)
    for (const seller edit : {seller::types_on, seller::empties, seller::leaves_alone}) {
        SCOPED_TRACE(testing::Message() << r.completion << ", seller " << int(edit));
        testing_support::temp_home home;
        write_registry_dword("Incremental Inventory", 1);
        write_registry_dword("Buy It Now", 0);   // an auction: the page shows "BIN Price:"
        auto hold = std::make_shared<testing_support::thread_hold>();
        auto searched = std::make_shared<std::atomic<int>>(0);
        auto numbered = std::make_shared<std::atomic<int>>(0);
        fake_services fake;
        listing_page_services s = fake.make();
        s.first_research = true;
        s.research = [hold, searched] {
            research_services services;
            services.active_search = [hold, searched](const std::string&, money, money, bool) {
                hold->wait();
                ++*searched;
                std::vector<searchresult> offers;
                for (int price : {40, 42, 44}) {
                    searchresult offer;
                    offer.item_id = std::to_string(price);
                    offer.price = money::from_cents(price * 100);
                    offers.push_back(offer);
                }
                return offers;
            };
            services.sold.fetch = [](const std::string&) { return std::string("<html><body></body></html>"); };
            return services;
        };
        s.next_stock_number = [hold, numbered] {
            hold->wait();
            ++*numbered;
            return std::string("123");
        };
        auto* frame = new wxFrame(nullptr, wxID_ANY, "listing", wxDefaultPosition, wxSize(1280, 800));
        auto* page = new listing_page(frame, demo_session(), "Caliper", "", s);
        wxTextCtrl* box = r.box(*page);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(testing_support::wait_until([&] { return hold->reached.load(); }));
        if (edit == seller::types_on) {
            box->SetValue("77");   // typed: the box's change event, the caret after the text
            box->SetInsertionPointEnd();
        } else if (edit == seller::empties) {
            box->SetValue("7");
            box->SetValue("");
        }
        hold->release();
        const auto searching = [page] {
            return page->research()->header(research_kind::active)->GetLabel().Find("searching") != wxNOT_FOUND;
        };
        ASSERT_TRUE(testing_support::wait_until([&] { return searched->load() > 0 && numbered->load() > 0 && !searching(); }));
        ASSERT_TRUE(testing_support::wait_until([] { return platform::background_work_idle(); }));
        testing_support::pump_events();
        if (edit == seller::types_on) {
            box->WriteText("5");   // the seller goes on typing
            EXPECT_EQ(box->GetValue(), "775");
        } else {
            EXPECT_EQ(box->GetValue(), edit == seller::empties ? "" : r.proposed);
        }
        frame->Destroy();
        testing_support::pump_events();
    }
}
