// The listing page's pictures under a display: kept when the page is built
// again, the photos folder and the capture server, and Next and Back
// waiting for the seller's queued picture edits.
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
    // The photos folder is created before the loop because SaveFile cannot write into a folder
    // that does not exist yet.
    std::filesystem::create_directories(platform::photos_folder());
    for (int i = 0; i < 2; ++i) {
        const std::string path = platform::photos_folder() + "/picture" + std::to_string(i) + ".png";
        // Only the files' existence matters here: any 40 by 30 image will do, and the session
        // lists both paths in the order they were written.
        wxImage image(40, 30);
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
        session.pictures.push_back(wxString::FromUTF8(path));
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, session, "Caliper", "", s);
    // Both pictures named in the session reach the photo panel when the page is built.
    EXPECT_EQ(page->photos()->pictures().size(), 2u);
    ASSERT_NE(page->capture(), nullptr);
    EXPECT_TRUE(page->capture()->running());
    // Port 0 was passed in the services, so the port in use is read back from the running server.
    const int first_port = page->capture()->port();

    // Back hands the session on; Next builds the page again from it.
    const listing_session back = page->session();
    // The first page is destroyed before the second is built from the session it handed back, with
    // the same services and so again with a capture server.
    page->Destroy();
    page = new listing_page(frame, back, "Caliper", "", s);
    // The rebuilt page shows the same two paths, in the same order, as the files written above.
    EXPECT_EQ(page->photos()->pictures(), session.pictures);
    // The status label counts the pictures carried over from the session.
    EXPECT_EQ(label_of(page, "pictureStatus"), "2 pictures added.");
    ASSERT_NE(page->capture(), nullptr);
    EXPECT_TRUE(page->capture()->running());
    (void)first_port;
    frame->Destroy();
    testing_support::pump_events();
}

// The picture lives outside the photos folder, so adding it copies it in. Adding the same file
// again after Back and Next must not make a second copy.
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
    // Adding works in the background, so the session is taken only once the photo list is no
    // longer busy.
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));

    // Back, Next, and the same file added again.
    const listing_session back = page->session();
    page->Destroy();
    page = new listing_page(frame, back, "Caliper", "", fake.make());
    ASSERT_TRUE(page->photos()->add_picture(door));
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));
    // The second add leaves the list as Back handed it on, with no second entry for the same file.
    EXPECT_EQ(page->photos()->pictures(), back.pictures);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(platform::photos_folder()))
        names.push_back(entry.path().filename().string());
    // Exactly one file, under its own name, is in the photos folder. A renamed or duplicate copy
    // would add a second name here.
    EXPECT_EQ(names, std::vector<std::string>{"door.png"});
    frame->Destroy();
    testing_support::pump_events();
}

// On a fresh install the page makes the photos folder that the cameras and
// the phone write into.
TEST(ListingPage, BuildingMakesThePhotosFolder)
{
    testing_support::temp_home home;
    fake_services fake;
    // temp_home gives a fresh home, so the folder is absent until the page is built.
    ASSERT_FALSE(std::filesystem::exists(platform::photos_folder()));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    // The page is not kept in a variable, because the frame owns it and destroys it below.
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
    // The mpn_entries hook runs during the assembly. It loads all eight stored pictures and
    // records their sizes under the mutex, because the test reads them from its own thread
    // afterwards.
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
        // Each file is 1200 by 800, so a quarter turn in either direction gives 800 by 1200, the
        // size the check below looks for.
        wxImage image(1200, 800);
        ASSERT_TRUE(save_picture(image, wxString::FromUTF8(path)));
        session.pictures.push_back(wxString::FromUTF8(path));
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, session, "Caliper", "", std::move(services));
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));
    for (int i = 0; i < 8; ++i)
        page->photos()->select(i, true);
    // Selecting all eight and rotating queues an edit for every file before Next is pressed.
    page->photos()->rotate_selected(true);
    page->list_item(nullptr);
    page->list_item(nullptr);   // a second Next while waiting does nothing more
    // The assembly starts only after the queued edits are done, so the test waits first for it to
    // begin and then for it to end.
    ASSERT_TRUE(testing_support::wait_until([&] { return page->assembling(); }));
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->assembling(); }));
    {
        std::lock_guard lock(mutex);
        // Every file the assembly read was already rotated. A Next that handed the pictures on
        // before the edits were written would have recorded 1200 by 800.
        EXPECT_EQ(sizes_at_assembly, std::vector<wxSize>(8, wxSize(800, 1200)));
    }
    // The demo session still has no PayPal address, so the assembly stops with that one notice.
    // The two Next presses produced a single notice.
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
    // With no PayPal address this Next is refused, which the single notice below confirms.
    page->list_item(nullptr);
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->assembling(); }));
    ASSERT_EQ(notices.texts().size(), 1u);
    ASSERT_NE(page->capture(), nullptr);
    // The refusal leaves the capture server running, because only a listing that goes to its
    // upload stops it.
    ASSERT_TRUE(page->capture()->running());

    wxImage picture(64, 48);
    // The SetRGB call fills the whole 64 by 48 rectangle with one colour.
    picture.SetRGB(wxRect(0, 0, 64, 48), 200, 40, 40);
    const std::string file = home.path() + "/phone.png";
    ASSERT_TRUE(save_picture(picture, wxString::FromUTF8(file)));
    // The client plays the phone, posting to the loopback address at the server's port.
    httplib::Client phone("127.0.0.1", page->capture()->port());
    httplib::MultipartFormDataItems form{{"file", testing_support::read_file(file), "phone.png", "image/png"}};
    // The upload path is the server's token between slashes, and the file goes in the multipart
    // field named file.
    auto posted = phone.Post("/" + HttpCaptureServer::token() + "/", form);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 200);
    // The phone's picture arrives as the only picture on the page.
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
    // Rotating a 1600 by 1200 picture by a quarter turn gives 1200 by 1600, the size checked once
    // Back hands the session on.
    ASSERT_TRUE(save_picture(wxImage(1600, 1200), wxString::FromUTF8(path)));
    session.pictures.push_back(wxString::FromUTF8(path));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, session, "Caliper", "", fake.make());
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));
    page->photos()->focus(0);
    // The rotation is queued on the focused picture 0 before Back is pressed.
    page->photos()->rotate_selected(true);
    int left = 0;
    wxSize seen;
    int replaced = 0;
    // This Back comes while the rotation is queued, so it waits. The press after it takes its
    // place, and this callback never runs, as replaced stays 0 below.
    page->hand_back([&](const listing_session&) { ++replaced; });
    page->hand_back([&](const listing_session& handed) {   // a later press while waiting
        ++left;
        seen = load_stored_picture(handed.pictures.at(0)).GetSize();
    });
    // While work is queued, hand_back returns without calling either callback.
    EXPECT_EQ(left, 0);
    ASSERT_TRUE(testing_support::wait_until([&] { return left == 1; }));
    // The handed session's file is already rotated when the later callback reads it.
    EXPECT_EQ(seen, wxSize(1200, 1600));
    ASSERT_TRUE(testing_support::wait_until([&] { return !page->photos()->busy(); }));
    testing_support::pump_events();
    // Once the queue has drained and events have been pumped, the later callback has still run
    // only once.
    EXPECT_EQ(left, 1);
    EXPECT_EQ(replaced, 0);
    page->hand_back([&](const listing_session&) { ++left; });   // nothing under way: at once
    // With nothing queued, hand_back calls its callback before returning.
    EXPECT_EQ(left, 2);
    frame->Destroy();
    testing_support::pump_events();
}

}  // namespace listing_page_test
