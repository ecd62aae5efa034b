// Back and Next along the vehicle roads under a display, against the
// stand-in: each road walked there and back, and the walk of a listing on
// the demo back end from its vehicle to its listing page.
#include "app/wizardwindow.h"
#include "app/mainframe.h"
#include "core/money.h"
#include "app/relistcommand.h"
#include "app/openframe.h"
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

namespace {

std::vector<std::string> years_down(int from, int to)
{
    std::vector<std::string> out;
    for (int y = from; y >= to; --y)
        out.push_back(std::to_string(y));
    return out;
}

}

TEST(WizardWindow, BackOverTheDatabaseRoad)
{
    road_env env;
    open_frame open;
    road r{open};
    r.press("Sportbike");
    r.press("2005");
    r.press("Honda");
    r.press("CBR600RR");
    r.press("ABS");
    ASSERT_TRUE(r.parts_page());
    EXPECT_EQ(open.frame->current_session().vehicle.title, "Honda CBR600RR ABS");

    open.back();   // parts -> submodels
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"--", "ABS"}));
    EXPECT_FALSE(open.frame->current_session().range.has_value());
    open.back();   // submodels -> models
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"CBR1000RR", "CBR600RR"}));
    open.back();   // models -> makes
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"Honda", "Kawasaki", "Suzuki", "Yamaha"}));
    EXPECT_EQ(open.frame->current_session().vehicle.make, "");
    open.back();   // makes -> years
    EXPECT_EQ(r.labels(), years_down(2016, 2003));
    open.back();   // years -> home
    EXPECT_TRUE(r.has("Sportbike"));
    EXPECT_TRUE(r.has("My Vehicles"));

    // The walk forward again, then down to the parts page and on by Next.
    r.press("Sportbike");
    r.press("2005");
    // Next on the makes page: the makes of every type from the model list.
    open.next();
    EXPECT_EQ(open.frame->current_session().vehicle_type, "");
    EXPECT_TRUE(r.has("Harley-Davidson"));
    EXPECT_TRUE(r.has("Honda"));
    EXPECT_TRUE(env.messages.empty());
}

TEST(WizardWindow, BackFromThePartsPageOfAModelWithoutSubmodels)
{
    road_env env;
    open_frame open;
    road r{open};
    r.press("Dirtbike");
    r.press("2010");
    r.press("Kawasaki");
    r.press("KX250F");   // no submodel page on the way in
    ASSERT_TRUE(r.parts_page());

    // Nor on the way back: the models page, left as it leaves the model
    // unchosen, so that the next Back goes on to the makes.
    open.back();
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"KX250F"}));
    EXPECT_FALSE(open.frame->current_session().range.has_value());
    EXPECT_EQ(open.frame->current_session().vehicle.ranges.at(0).name, "");
    open.back();
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"Honda", "KTM", "Kawasaki", "Yamaha"}));
}

TEST(WizardWindow, BackOverTheModelListRoad)
{
    road_env env;
    open_frame open;
    road r{open};
    r.press("My Vehicles");
    r.press("Sportbike");
    r.press("Honda");
    r.press("CBR600RR/CBR600RR ABS");
    r.press("2003-2006/2007-2012");
    r.press("CBR600RR");
    r.press("ABS");
    r.press("2010");
    ASSERT_TRUE(r.parts_page());

    // Next without a part.
    open.next();
    EXPECT_EQ(env.messages, std::vector<std::string>{"Part not selected."});

    open.back();   // parts -> the model entries of the model text
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"2003-2006/2007-2012", "Add New...", "Add New..."}));
    EXPECT_FALSE(open.frame->current_session().range.has_value());
    open.back();   // -> the model texts of the make
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"CBR600RR/CBR600RR ABS", "Add New...", "Add New..."}));
    open.back();   // -> the makes of the type
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"Honda", "Kawasaki", "Suzuki", "Yamaha", "Add New...",
                                                    "Add New..."}));
    EXPECT_EQ(open.frame->GetTitle(), "Partwright");
    open.back();   // -> home
    EXPECT_TRUE(r.has("My Vehicles"));
}

TEST(WizardWindow, DonorVehicleNextPostsTheRecord)
{
    road_env env(true);
    open_frame open;
    road r{open};
    click_tool(*open.frame, banner_tool::home);
    ASSERT_TRUE(testing_support::wait_until([&] { return r.has("Blue CBR"); }));
    r.press("Blue CBR");
    ASSERT_EQ(open.frame->kind(), page_kind::donor_panel);
    donor_box(open.frame, 1)->SetValue("1750.25");   // "Purchase Price:"
    edit_session(*open.frame)->specifics["Brand"] = "Honda";

    open.next();
    ASSERT_TRUE(testing_support::wait_until([&] { return r.parts_page(); }));
    EXPECT_TRUE(env.messages.empty());
    const auto posted = env.standin.server().received("/updatebike");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].files.at("bike_name"), "Blue CBR");
    EXPECT_EQ(posted[0].files.at("purchase_price"), "1750.250000");
    EXPECT_EQ(posted[0].files.at("year"), "2005");
    EXPECT_EQ(posted[0].files.at("speedo_mileage"), "21455");
    EXPECT_EQ(posted[0].files.at("title_mileage"), "21450");
    EXPECT_EQ(posted[0].files.at("video_url"), "https://video.example.com/blue-cbr");
    EXPECT_EQ(read_registry_string("Custom Label"), "Blue CBR");
    EXPECT_EQ(read_registry_dword("Mileage", 0), 21450);
    EXPECT_EQ(read_registry_dword("Year", 0), 2005);
    EXPECT_EQ(open.frame->current_session().donor_purchase_price, 1750.25_usd);
    EXPECT_EQ(open.frame->current_session().donor_speedo_mileage, 21455);
    EXPECT_NE(open.frame->kind(), page_kind::donor_panel);
    EXPECT_TRUE(open.frame->current_session().specifics.empty());
    EXPECT_TRUE(r.parts_page());

    // Back: the panel of the same donor vehicle, then Home's recent vehicles.
    open.back();
    ASSERT_TRUE(testing_support::wait_until([&] { return open.frame->kind() == page_kind::donor_panel; }));
    EXPECT_EQ(donor_fields_of(open.frame).name, "Blue CBR");
    open.back();
    ASSERT_TRUE(testing_support::wait_until([&] { return r.has("Blue CBR"); }));
    EXPECT_NE(open.frame->kind(), page_kind::donor_panel);
    EXPECT_TRUE(r.has("Add New..."));

    // The record as the server keeps it now: the price with its cents.
    r.press("Blue CBR");
    ASSERT_EQ(open.frame->kind(), page_kind::donor_panel);
    EXPECT_EQ(donor_box(open.frame, 1)->GetValue(), "1750.25");
}

// The whole road on the demo back end, by the pages themselves: vehicle,
// part and condition lead by Next to the listing page with the composed
// title; Back returns page by page.
TEST(WizardWindow, WalkTheRoadToTheListingPage)
{
    road_env env;
    open_frame open;
    road r{open};
    ASSERT_TRUE(r.to_demo_sportbike_parts());

    // The parts page lists the vehicle type's group; "ALL" lists every
    // template. The front brake caliper opens its variations first.
    auto grid = [&] { return dynamic_cast<icon_grid*>(open.frame->FindWindow("listCtrl")); };
    auto open_row = [&](const char* title) { open_part_row(*open.frame, title); };
    auto titles = [&] {
        std::vector<std::string> out;
        for (long i = 0; grid() && i < grid()->GetItemCount(); ++i)
            out.push_back(grid()->GetItemText(i).utf8_string());
        return out;
    };
    press_group(*open.frame, "ALL");
    const std::vector<std::string> every_part = titles();
    open_row("Front Brake Caliper");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Front Brake Caliper Left", "Front Brake Caliper Right"}));
    open_row("Front Brake Caliper Right");
    ASSERT_EQ(open.frame->current_session().chosen_part.value().title, "Front Brake Caliper Right");
    ASSERT_TRUE(wait_conditions_loaded(*open.frame));

    // Next wants a condition; with one ticked it hands over to the listing page.
    open.next();
    EXPECT_EQ(env.messages, std::vector<std::string>{"Please select a condition to continue."});
    env.messages.clear();
    conditions_lists::tick(conditions_list_of(*open.frame), "Good");
    conditions_lists::tick(tags_list_of(*open.frame), "Aftermarket");
    const wxArrayInt ticked = conditions_list_of(*open.frame)->checked_rows();
    open.next();
    EXPECT_TRUE(env.messages.empty());
    EXPECT_EQ(open.listing_text(true), "Aftermarket Honda CBR600RR ABS Front Right Brake Caliper");
    EXPECT_EQ(conditions_list_of(*open.frame), nullptr);
    EXPECT_EQ(open.frame->current_session().condition.title, "Good");

    // Back, page by page.
    open.back();   // listing -> conditions, with the same rows ticked
    ASSERT_NE(conditions_list_of(*open.frame), nullptr);
    const wxArrayInt again = conditions_list_of(*open.frame)->checked_rows();
    EXPECT_EQ(std::vector<int>(again.begin(), again.end()), std::vector<int>(ticked.begin(), ticked.end()));
    open.back();   // conditions -> the part's variations
    EXPECT_FALSE(open.frame->current_session().chosen_part);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Front Brake Caliper Left", "Front Brake Caliper Right"}));
    open.back();   // variations -> every part
    EXPECT_TRUE(open.frame->current_session().variation_titles.empty());
    EXPECT_EQ(titles(), every_part);
    open.back();   // parts -> submodels
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"--", "ABS"}));
    open.back();   // submodels -> models
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"CBR1000RR", "CBR600RR"}));
    open.back();   // models -> makes
    EXPECT_TRUE(r.has("Honda"));
    open.back();   // makes -> years
    EXPECT_TRUE(r.has("2004"));
    open.back();   // years -> home
    EXPECT_TRUE(r.has("My Vehicles"));
}

// One listing all the way on the demo back end: the road to the listing
// page, whose research proposes a price from both searches; pictures from a
// phone, the camera and the network camera; Next hands the listing to its
// upload, which reaches eBay's AddItem, the maker's report and the history.
TEST(WizardWindow, ListADemoPartAllTheWay)
{
    road_env env;
    testing_support::notice_recorder notices;
    auto camera_backend = std::make_shared<camsdk::fake_backend>();
    auto previous_backend = camsdk::set_backend(camera_backend);
    camera_backend->set_camera_count(1);
    write_registry_string("127.0.0.1", "CCAPI Host");
    write_registry_dword("CCAPI Port", env.standin.port());
    env.standin.server().put("camera hold ms", "200");
    set_my_paypal("payments@cedarflats.example");
    set_my_postal_code("97701");
    set_ebay_user("cedarflats_parts");
    set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));   // stored at sign-up
    // After the listing its eBay page opens; no tag is printed.
    write_registry_dword("Inventory Options", 1);
    std::vector<wxString> opened;
    const web_opener previous_opener = set_web_opener([&](const wxString& url) { opened.push_back(url); });
    ASSERT_TRUE(platform::create_folders(platform::photos_folder()));
    set_default_capture_port(0);   // the phone's port is any free one here
    {
        open_frame open;
        road r{open};
        ASSERT_TRUE(r.to_demo_sportbike_parts());
        press_group(*open.frame, "ALL");
        auto open_row = [&](const char* title) { open_part_row(*open.frame, title); };
        open_row("Front Brake Caliper");
        open_row("Front Brake Caliper Right");
        ASSERT_TRUE(wait_conditions_loaded(*open.frame));
        ASSERT_NE(conditions_list_of(*open.frame), nullptr);
        conditions_lists::tick(conditions_list_of(*open.frame), "Good");
        open.next();
        ASSERT_TRUE(testing_support::wait_until(
            [&] { return dynamic_cast<listing_page*>(open.frame->page_in_view()) != nullptr; }, 10000));
        auto* page = dynamic_cast<listing_page*>(open.frame->page_in_view());
        ASSERT_NE(page, nullptr);

        // The research fills both lists and proposes the price.
        ASSERT_TRUE(testing_support::wait_until([&] { return !page->form()->price_box()->GetValue().empty(); }));
        EXPECT_GT(page->research()->list(research_kind::active)->GetItemCount(), 1);
        EXPECT_GT(page->research()->list(research_kind::sold)->GetItemCount(), 1);

        // A phone posts a picture to the page's capture address.
        ASSERT_NE(page->capture(), nullptr);
        ASSERT_TRUE(page->capture()->running()) << page->capture()->failure();
        wxImage picture(64, 48);
        picture.SetRGB(wxRect(0, 0, 64, 48), 200, 40, 40);
        const std::string file = env.home.path() + "/phone.png";
        ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG));
        const std::string png = testing_support::read_file(file);
        httplib::Client phone("127.0.0.1", page->capture()->port());
        httplib::MultipartFormDataItems form{{"file", png, "phone.png", "image/png"}};
        auto posted = phone.Post("/" + HttpCaptureServer::token() + "/", form);
        ASSERT_TRUE(posted);
        EXPECT_EQ(posted->status, 200);
        // Nobody without the address gets in.
        auto refused = phone.Post("/", form);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 404);
        ASSERT_TRUE(testing_support::wait_until([&] { return page->photos()->pictures().size() == 1; }));

        // The camera on USB and the network camera.
        wait_for_camera_thread();
        camera_backend->queue_shot("USB.PNG", png);
        take_picture(true);
        // The network camera sends its pictures as JPEG.
        httplib::Client("127.0.0.1", env.standin.port())
            .Post("/standin/camera/shoot?name=NET.JPG", picture_files::jpeg_bytes(picture_files::quarters(64, 48)),
                  "image/jpeg");
        ASSERT_TRUE(testing_support::wait_until([&] { return page->photos()->pictures().size() == 3; }))
            << page->photos()->pictures().size();

        // A picture from a file, as "Add Pictures" adds it, up to the part's minimum.
        for (int n = 0;
             page->photos()->pictures().size() < static_cast<size_t>(open.frame->current_session().chosen_part->min_pictures);
             ++n) {
            const std::string another = env.home.path() + "/file" + std::to_string(n) + ".png";
            std::filesystem::copy_file(file, another, std::filesystem::copy_options::overwrite_existing);
            ASSERT_TRUE(page->photos()->add_picture(wxString::FromUTF8(another)));
        }

        // The seller picks a domestic service; Next: the listing goes to its
        // upload and the parts page follows.
        wxChoice* service = page->form()->shipping()->service_box(false, 0);
        ASSERT_NE(service, nullptr);
        for (unsigned i = 0; i < service->GetCount() && service->GetSelection() == wxNOT_FOUND; ++i)
            if (service->GetClientObject(i))
                service->SetSelection(static_cast<int>(i));
        ASSERT_NE(service->GetSelection(), wxNOT_FOUND) << service->GetCount() << " services";
        open.next();
        ASSERT_TRUE(testing_support::wait_until(
            [&] { return dynamic_cast<listing_page*>(open.frame->page_in_view()) == nullptr; }))
            << (notices.texts().empty() ? std::string() : notices.texts().back());
        EXPECT_FALSE(open.frame->current_session().chosen_part);
        EXPECT_TRUE(open.frame->current_session().pictures.empty());
        ASSERT_TRUE(testing_support::wait_until([&] { return !env.standin.server().received("/additem").empty(); }))
            << (notices.texts().empty() ? std::string() : notices.texts().front());
        bool added = false;
        for (const auto& call : env.standin.server().received("/ws/api.dll"))
            if (call.header("X-EBAY-API-CALL-NAME") == "AddItem") {
                added = true;
                EXPECT_NE(call.body.find("Front Brake Caliper"), std::string::npos);
                EXPECT_NE(call.body.find("<PictureURL>"), std::string::npos);
            }
        EXPECT_TRUE(added);
        EXPECT_FALSE(platform::reg_subkeys("History").empty());
        EXPECT_TRUE(testing_support::wait_until([] { return upload_threads_running() == 0; }));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_NE(opened[0].find("/itm/"), wxString::npos) << opened[0];
    }
    set_web_opener(previous_opener);
    set_default_capture_port(8008);
    pump_events();
    wait_for_camera_thread();
    camera_backend->wait_idle();
    camera::release_held();
    wait_for_camera_thread();
    camsdk::set_backend(previous_backend);
}

// The listing's UUID lives in the session from the listing page's first
// opening (or the history record it is sent again from) to its AddItem:
// Back to the conditions page and Next again build a new page, whose AddItem
// still carries it, so that eBay lists the part once. The next listing draws
// its own.
TEST(WizardWindow, BackAndNextKeepTheListingsUuidToItsAddItem)
{
    const std::string recorded = "0123456789abcdef0123456789abcdef";
    const struct {
        const char* what;
        bool try_again;
    } cases[] = {{"\"Try again\" of a record", true}, {"a new listing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        road_env env;
        set_my_paypal("seller@example.com");
        set_my_postal_code("97201");
        set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
        write_registry_dword("Inventory Options", 0);
        const wxString record = write_headlight_record();
        write_registry_string(("History\\" + record).utf8_string(), recorded, "uuid");
        open_frame open;
        mainframe& frame = *open.frame;
        if (c.try_again) {
            relist_from_history(frame, record);
            ASSERT_TRUE(testing_support::wait_until([&] { return frame.listing_in_view() != nullptr; }));
        } else {
            choose_vehicle_and_part(frame, "177945");
            conditions_lists lists;
            lists.build(frame);
            conditions_lists::tick(conditions_list_of(frame), "Good");
            open.next();
        }
        listing_page* first = frame.listing_in_view();
        ASSERT_NE(first, nullptr);
        const std::string uuid = first->session().listing_uuid;
        EXPECT_EQ(uuid.size(), 32u);
        if (c.try_again) {
            EXPECT_EQ(uuid, recorded);
        }

        open.back();
        ASSERT_TRUE(conditions_shown(frame));
        conditions_lists::tick(conditions_list_of(frame), "Good");
        open.next();
        listing_page* page = frame.listing_in_view();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->form()->shipping()->service_box(false, 0), nullptr);
        // The price, a service and the pictures the part and the settings ask for.
        page_work::ready_to_list(*page, frame.current_session().chosen_part->min_pictures, env.home.path());
        if (HasFatalFailure())
            return;
        open.next();
        ASSERT_TRUE(testing_support::wait_until([&] { return frame.listing_in_view() == nullptr; }));
        ASSERT_TRUE(testing_support::wait_until([] { return upload_threads_running() == 0; }));
        std::vector<std::string> sent;
        for (const auto& call : env.standin.server().received("/ws/api.dll"))
            if (call.header("X-EBAY-API-CALL-NAME") == "AddItem")
                sent.push_back(call.body);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NE(sent[0].find("<UUID>" + uuid + "</UUID>"), std::string::npos);
        EXPECT_TRUE(frame.current_session().listing_uuid.empty());   // the next listing draws its own
        pump_events();
    }
}

// "Try again", Back to the parts page and the same part chosen again is the
// same listing: its page keeps the record's UUID. Another part is another
// listing, with a UUID of its own.
TEST(WizardWindow, TheSamePartChosenAgainKeepsItsListingsUuid)
{
    const std::string recorded = "0123456789abcdef0123456789abcdef";
    road_env env;
    set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
    const wxString record = write_headlight_record();
    write_registry_string(("History\\" + record).utf8_string(), recorded, "uuid");
    open_frame open;
    mainframe& frame = *open.frame;
    relist_from_history(frame, record);
    ASSERT_TRUE(testing_support::wait_until([&] { return frame.listing_in_view() != nullptr; }));
    ASSERT_EQ(frame.listing_in_view()->session().listing_uuid, recorded);

    // Back to the parts page, a part chosen, its condition and Next: the UUID
    // of the listing page that opens.
    auto uuid_after_choosing = [&](const char* title) -> std::string {
        open.back();
        open.back();
        if (!frame.FindWindow("listCtrl"))
            return "no parts page";
        press_group(frame, "ALL");
        open_part_row(frame, title);
        if (!wait_conditions_loaded(frame))
            return "no conditions page";
        conditions_lists::tick(conditions_list_of(frame), "Good");
        open.next();
        listing_page* page = frame.listing_in_view();
        return page ? page->session().listing_uuid : "no listing page";
    };
    EXPECT_EQ(uuid_after_choosing("Headlight"), recorded);
    const std::string other = uuid_after_choosing("Muffler");
    EXPECT_NE(other, recorded);
    EXPECT_EQ(other.size(), 32u) << other;
    pump_events();
}

}  // namespace wizard_window_test
