// The listing page laid out under a display: every control whole on the
// screens the seller uses, a narrow form scrolling instead of squeezing,
// and a kept sash that leaves the form its room.
#include "listing/listingpageenv.h"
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

namespace listing_page_test {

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
            if (dynamic_cast<wxStaticText*>(window) || dynamic_cast<wxButton*>(window)) {
                EXPECT_GE(r.width + 1, window->GetBestSize().x) << name << " is " << r.width << " wide";
            }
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
        if (!on.pictures_scroll) {
            EXPECT_LE(page->photos()->GetVirtualSize().y, page->photos()->GetClientSize().y + 1)
                << "the pictures scroll down";
        }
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

// In a window narrower than the form needs (the demo's first window on a
// 1024x768 screen is 819 wide), the form scrolls sideways instead of
// squeezing its rows: every control keeps its best width, and GTK reports
// no widget given less room than it needs.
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

}  // namespace listing_page_test
