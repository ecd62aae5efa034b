// The home page, the two vehicle roads, the MPN search and the donor vehicles
// under a display, walked on the demo back end (the stand-in): tiles are
// chosen the way a press or the keyboard chooses them.
#include "app/mainframe.h"
#include "app/openframe.h"
#include "app/pagetiles.h"
#include "app/modellistpage.h"
#include "app/maketilemenu.h"
#include "app/homepage.h"
#include "app/donorvehiclespage.h"
#include "app/databasepage.h"
#include "app/donorpaneltest.h"

#include "app/tilepictures.h"
#include "app/vehicletypes.h"
#include "controls/tilelayout.h"
#include "controls/tilewindow.h"
#include "core/cataloguereset.h"
#include "core/partstore.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/users.h"
#include "core/vehicles.h"
#include "platform/guithread.h"
#include "platform/knownfolders.h"
#include "platform/notices.h"
#include "platform/offthread.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/font.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using testing_support::pump_events;
using testing_support::wait_until;

namespace {

// Answers every modal dialog with OK and keeps the texts of the messages.
struct dialog_recorder : wxModalDialogHook {
    std::vector<std::string> messages;
    dialog_recorder() { Register(); }
    ~dialog_recorder() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
            messages.push_back(box->GetMessage().utf8_string());
        else
            messages.push_back("dialog: " + dialog->GetTitle().utf8_string());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// A settings folder of its own, the stand-in as the maker's server, fresh
// catalogue caches, and the main window.
struct nav_env {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    dialog_recorder dialogs;
    mainframe* frame = nullptr;

    // decoded: the home tiles as start-up decodes them ahead, for the main
    // window it makes; none: the window decodes them itself.
    explicit nav_env(bool tracker = false, std::optional<std::vector<home_tile_art>> decoded = {})
    {
        write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
        write_registry_string("demo-token", "eBay Access Token");
        write_registry_dword("eBay Access Token Expires At", 2000000000);
        if (tracker)
            write_registry_dword("Enable RideRoster", 1);
        clean();
        frame = decoded ? new mainframe(std::move(*decoded)) : new mainframe;
        frame->Show();
        pump_events();
    }
    ~nav_env()
    {
        frame->Destroy();
        pump_events();
        clean();
        reset_users_for_tests();
    }
    static void clean()
    {
        reset_database();
        reset_vehicles_for_tests();
    }
    // Home, until its page is there (the donor vehicles come off the GUI
    // thread) or a message told why not.
    void go_home()
    {
        const size_t told = dialogs.messages.size();
        click_tool(*frame, banner_tool::home);
        wait_until([&] { return frame->kind() != page_kind::none || dialogs.messages.size() > told; });
    }

    std::vector<tilewindow*> tiles() const { return tiles_in_view(*frame); }
    std::vector<std::string> labels() const { return tile_labels(*frame); }
    tilewindow* find(const std::string& label) const
    {
        for (auto* t : tiles())
            if (t->GetLabel().utf8_string() == label)
                return t;
        return nullptr;
    }
    // Presses the tile with that label (the first add tile for its label) and
    // waits until its page has been replaced.
    void press(const std::string& label)
    {
        tilewindow* t = find(label);
        ASSERT_NE(t, nullptr) << "no tile \"" << label << "\"";
        wxWeakRef<wxWindow> before(frame->page_in_view());
        t->activate();
        ASSERT_TRUE(wait_until([&] { return !before && frame->page_in_view(); })) << "pressing " << label;
        pump_events();
    }
    // The page after the vehicle: no tiles and no donor panel.
    bool parts_page_shown() const
    {
        return frame->page_in_view() && tiles().empty() && frame->kind() != page_kind::donor_panel;
    }
    std::vector<standin::recorded_request> requests(const std::string& path)
    {
        return standin.server().received(path);
    }
};

wxButton* search_button(mainframe* frame)
{
    if (wxWindow* page = frame->page_in_view())
        for (wxWindow* child : page->GetChildren())
            if (auto* b = dynamic_cast<wxButton*>(child))
                return b;
    return nullptr;
}

std::vector<std::string> years(int from, int to)
{
    std::vector<std::string> out;
    for (int y = from; from <= to ? y <= to : y >= to; y += from <= to ? 1 : -1)
        out.push_back(std::to_string(y));
    return out;
}

}

TEST(HomePage, FourteenTypesThenMyVehiclesAndTheMpnBox)
{
    nav_env env;
    EXPECT_EQ(env.labels(), (std::vector<std::string>{"ATV", "Aircraft", "Apparel", "Boat", "Chopper", "Cruiser",
                                                      "Dirtbike", "Golf Cart", "PWC", "Scooter", "Snowmobile",
                                                      "Sportbike", "Tires & Accessories", "UTV", "My Vehicles"}));
    for (auto* t : env.tiles()) {
        if (t->GetLabel() != "My Vehicles") {
            EXPECT_TRUE(t->picture().IsOk()) << t->GetLabel();
        }
        EXPECT_EQ(t->GetName(), "button");
    }
    wxWindow* page = env.frame->page_in_view();
    EXPECT_EQ(page->GetName(), "panel");
    EXPECT_EQ(page->GetId(), 1);
    EXPECT_EQ(page->GetBackgroundColour(), *wxBLACK);
    auto* box = dynamic_cast<wxTextCtrl*>(page->FindWindow("text"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetHint(), "Enter MPN");
    wxButton* search = search_button(env.frame);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetLabel(), "Search");
    EXPECT_EQ(search->GetName(), "button");
    // Three columns, the search row above the grid.
    const wxPoint first = env.tiles()[0]->GetPosition();
    EXPECT_EQ(env.tiles()[3]->GetPosition().x, first.x);
    EXPECT_GT(env.tiles()[1]->GetPosition().x, first.x);
    EXPECT_LT(box->GetPosition().y, first.y);
}

// The tiles of a page are drawn in the buttons' face, made smaller or larger
// by the page's tile count, one size for the whole page.
TEST(HomePage, EveryTileIsDrawnInThePagesButtonFont)
{
    nav_env env;
    const std::vector<tilewindow*> tiles = env.tiles();
    ASSERT_FALSE(tiles.empty());
    const wxFont button = wxButton::GetClassDefaultAttributes().font;
    const int steps = tile_font_steps(tiles.size());
    for (auto* t : tiles) {
        const wxFont font = t->GetFont();
        EXPECT_EQ(font.GetFaceName(), button.GetFaceName()) << t->GetLabel();
        EXPECT_EQ(font.GetPointSize(), tiles[0]->GetFont().GetPointSize()) << t->GetLabel();
    }
    EXPECT_EQ(tiles[0]->GetFont().GetPointSize(), scaled_point_size(button.GetPointSize(), steps));
}

// Start-up decodes the home tiles on its own thread and hands them to the
// main window it makes: each tile shows the picture of its own type, as when
// the window decodes them itself.
TEST(HomePage, TilesDecodedOnStartUpsThreadShowEachTypesPicture)
{
    std::vector<home_tile_art> decoded = std::async(std::launch::async, decode_home_tiles).get();
    nav_env env(false, std::move(decoded));
    EXPECT_EQ(env.tiles().size(), 15u);
    for (auto* t : env.tiles()) {
        const wxString label = t->GetLabel();
        if (label == "My Vehicles")
            continue;
        const int id = home_tile_picture(label);
        ASSERT_NE(id, 0) << label;
        const wxImage shown = t->picture().ConvertToImage();
        const wxImage own = wxBitmap(load_png_image(id)).ConvertToImage();
        ASSERT_TRUE(shown.IsOk()) << label;
        ASSERT_EQ(shown.GetSize(), own.GetSize()) << label;
        const size_t bytes = size_t(own.GetWidth()) * size_t(own.GetHeight()) * 3;
        EXPECT_TRUE(std::equal(shown.GetData(), shown.GetData() + bytes, own.GetData())) << label;
    }
}

TEST(VehicleRoads, DatabaseRoadFromTypeToSubmodel)
{
    nav_env env;
    env.press("Sportbike");
    EXPECT_EQ(env.frame->current_session().vehicle_type, "Sportbike");
    EXPECT_EQ(env.frame->current_session().part_group, "Sportbike");
    EXPECT_TRUE(env.frame->current_session().vehicle.from_database);
    EXPECT_EQ(env.labels(), years(2016, 2003));   // newest first, no add tiles
    // The first tile takes the keyboard focus (when the display gives the window any).
    if (wxWindow* focus = wxWindow::FindFocus()) {
        EXPECT_EQ(focus, env.tiles()[0]);
    }

    env.press("2005");
    EXPECT_EQ(read_registry_dword("Year", 0), 2005);
    EXPECT_EQ(env.frame->current_session().year, 2005);
    EXPECT_EQ(env.labels(), (std::vector<std::string>{"Honda", "Kawasaki", "Suzuki", "Yamaha"}));
    env.press("Honda");
    EXPECT_EQ(env.labels(), (std::vector<std::string>{"CBR1000RR", "CBR600RR"}));
    EXPECT_EQ(env.frame->GetTitle(), "Partwright: Honda");
    env.press("CBR600RR");
    EXPECT_EQ(env.labels(), (std::vector<std::string>{"--", "ABS"}));
    EXPECT_EQ(env.frame->GetTitle(), "Partwright: 2005 Honda CBR600RR");
    env.press("ABS");

    EXPECT_TRUE(env.parts_page_shown());
    const model& m = env.frame->current_session().vehicle;
    EXPECT_EQ(m.make, "Honda");
    EXPECT_EQ(m.title, "Honda CBR600RR ABS");
    EXPECT_EQ(m.keywords, "cbr600rr abs");
    EXPECT_TRUE(m.from_database);
    ASSERT_EQ(m.ranges.size(), 1u);
    EXPECT_EQ(m.ranges[0].name, "CBR600RR");
    EXPECT_EQ(m.ranges[0].submodel, "ABS");
    EXPECT_EQ(m.ranges[0].firstyear, 2005);
    EXPECT_EQ(m.ranges[0].lastyear, 2005);
    EXPECT_EQ(env.frame->current_session().range, range_index(0));
    EXPECT_EQ(read_registry_dword("Year", 0), 2005);
    EXPECT_FALSE(env.frame->current_session().chosen_part);
}

TEST(VehicleRoads, DatabaseModelWithoutSubmodelsGoesStraightOn)
{
    nav_env env;
    env.press("Dirtbike");
    env.press("2010");
    env.press("Kawasaki");
    EXPECT_EQ(env.labels(), (std::vector<std::string>{"KX250F"}));
    env.press("KX250F");   // only the empty submodel: no submodel page
    EXPECT_TRUE(env.parts_page_shown());
    EXPECT_EQ(env.frame->current_session().vehicle.title, "Kawasaki KX250F");
    EXPECT_EQ(env.frame->current_session().vehicle.ranges.at(0).submodel, "");
    EXPECT_EQ(env.frame->current_session().range, range_index(0));

    // Choppers share the cruisers' entries ("CR"): the key contains the code.
    env.go_home();
    env.press("Chopper");
    EXPECT_FALSE(env.labels().empty());
    env.press("2004");
    EXPECT_EQ(env.labels(), (std::vector<std::string>{"Harley-Davidson", "Honda"}));

    // A type the database does not know (and one without code) shows no tiles.
    edit_session(*env.frame)->vehicle_type = "Golf Cart";
    database_page::show_database_years(env.frame->context());
    EXPECT_FALSE(env.labels().empty());
    edit_session(*env.frame)->vehicle_type = "Car";
    database_page::show_database_years(env.frame->context());
    EXPECT_TRUE(env.labels().empty());
}

TEST(VehicleRoads, TypesWithoutVehiclesOpenThePartsPage)
{
    nav_env env;
    env.press("Boat");
    EXPECT_TRUE(env.parts_page_shown());
    EXPECT_EQ(env.frame->current_session().vehicle_type, "Boat");
    EXPECT_EQ(env.frame->current_session().part_group, "Boat");
    EXPECT_TRUE(env.frame->current_session().vehicle.make.empty());
    EXPECT_TRUE(env.requests("/media/vehicles.json").empty());
}

TEST(VehicleRoads, MyVehiclesFromTypeToYear)
{
    nav_env env;
    env.press("My Vehicles");
    EXPECT_TRUE(env.frame->current_session().vehicle_type.empty());
    EXPECT_EQ(env.labels(), (std::vector<std::string>{"ATV", "Apparel", "Car", "Cruiser", "Dirtbike", "Sportbike",
                                                      "Tires & Accessories", "Truck", "See All Vehicles"}));
    env.press("Sportbike");
    // Ducati's only model is hidden; the custom Suzuki shows; two add tiles complete the row.
    EXPECT_EQ(env.labels(), (std::vector<std::string>{"Honda", "Kawasaki", "Suzuki", "Yamaha", "Add New...",
                                                      "Add New..."}));
    EXPECT_TRUE(env.frame->current_session().vehicle.make.empty());
    env.press("Honda");
    EXPECT_EQ(env.frame->GetTitle(), "Partwright: Honda");
    EXPECT_EQ(env.labels(), (std::vector<std::string>{"CBR600RR/CBR600RR ABS", "Add New...", "Add New..."}));
    env.press("CBR600RR/CBR600RR ABS");
    EXPECT_EQ(env.labels(), (std::vector<std::string>{"2003-2006/2007-2012", "Add New...", "Add New..."}));
    EXPECT_TRUE(env.find("2003-2006/2007-2012")->picture().IsOk());   // a built-in model shows the icon
    env.press("2003-2006/2007-2012");
    EXPECT_EQ(env.frame->current_session().vehicle.title, "Honda CBR600RR");
    EXPECT_EQ(env.labels(), (std::vector<std::string>{"CBR600RR", "Add New...", "Add New..."}));
    env.press("CBR600RR");
    EXPECT_EQ(env.frame->current_session().range, range_index(0));
    EXPECT_EQ(env.labels(), (std::vector<std::string>{"ABS", "All Submodels", "Add New..."}));
    env.press("ABS");
    EXPECT_EQ(env.frame->current_session().range, range_index(1));
    EXPECT_EQ(env.labels(), years(2007, 2012));
    env.press("2010");

    EXPECT_TRUE(env.parts_page_shown());
    EXPECT_EQ(read_registry_dword("Year", 0), 2010);
    EXPECT_EQ(env.frame->current_session().year, 2010);
    const model& m = env.frame->current_session().vehicle;
    EXPECT_EQ(m.make, "Honda");
    EXPECT_EQ(m.vehicle_type, "Sportbike");
    EXPECT_FALSE(m.from_database);
    ASSERT_EQ(m.ranges.size(), 2u);
    ASSERT_NE(env.frame->chosen_range(), nullptr);
    EXPECT_EQ(env.frame->chosen_range()->submodel, "ABS");
    EXPECT_EQ(env.frame->current_session().part_group, "Sportbike");
}

TEST(VehicleRoads, MyVehiclesSkipsPagesWithOneChoice)
{
    nav_env env;
    env.press("My Vehicles");
    env.press("Sportbike");
    env.press("Yamaha");
    env.press("YZF-R6");
    // One range, one submodel label: straight to the years.
    env.press("2006-2016");
    EXPECT_EQ(env.labels(), years(2006, 2016));
    EXPECT_EQ(env.frame->current_session().range, range_index(0));

    // "See All Vehicles" lists the makes of every type; the add tile of the
    // makes grid opens the model editor (not accepted here: nothing changes).
    env.go_home();
    env.press("My Vehicles");
    env.press("See All Vehicles");
    EXPECT_TRUE(env.frame->current_session().vehicle_type.empty());
    EXPECT_EQ(env.labels(), (std::vector<std::string>{"Ford", "Harley-Davidson", "Honda", "Kawasaki", "Polaris",
                                                      "Suzuki", "Toyota", "Yamaha", "Add New..."}));
    const auto shown = env.labels();
    env.dialogs.messages.clear();
    env.find("Add New...")->activate();
    pump_events();
    EXPECT_EQ(env.labels(), shown);
    EXPECT_EQ(env.dialogs.messages.size(), 1u);   // the editor (a stand-in in this build) was asked
}

TEST(VehicleRoads, MakeTilesPicturesAndHiding)
{
    nav_env env;
    env.press("My Vehicles");
    env.press("Cruiser");
    EXPECT_FALSE(env.find("Harley-Davidson")->picture().IsOk());
    EXPECT_TRUE(env.find("Harley-Davidson")->has_menu());
    EXPECT_FALSE(env.find("Add New...")->has_menu());

    // A picture file named after the make shows on its tile; deleting it rebuilds the grid.
    wxImage image(40, 30);
    ASSERT_TRUE(platform::create_folders(platform::images_folder()));
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(tile_picture_path("Harley-Davidson")), wxBITMAP_TYPE_BMP));
    model_list_page::refresh_navigation(env.frame->context());
    EXPECT_TRUE(wait_until([&] { return env.find("Harley-Davidson")->picture().IsOk(); }));
    on_delete_image(env.frame->context(), "Harley-Davidson");
    EXPECT_FALSE(env.find("Harley-Davidson")->picture().IsOk());

    // Hiding a make takes it off the grid and saves the list.
    on_hide_make(env.frame->context(), "Harley-Davidson");
    EXPECT_EQ(env.find("Harley-Davidson"), nullptr);
    EXPECT_TRUE(wait_until([&] { return !env.standin.server().received("/models.json").empty() &&
                                        env.standin.server().received("/models.json").back().method == "POST"; }));
    write_registry_dword("Show", 219 | 0x100);
    model_list_page::refresh_navigation(env.frame->context());
    EXPECT_NE(env.find("Harley-Davidson"), nullptr);
    on_show_make(env.frame->context(), "Harley-Davidson");
    write_registry_dword("Show", 219);
    model_list_page::refresh_navigation(env.frame->context());
    EXPECT_NE(env.find("Harley-Davidson"), nullptr);
}

TEST(VehicleRoads, ACameraPhotoSetAsATilePictureIsReadAtMostScreenSized)
{
    nav_env env;
    env.press("My Vehicles");
    env.press("Cruiser");
    // A photo larger than every screen both ways (as a camera's is): read
    // shrunk to the largest screen, its proportions kept; a small picture
    // keeps its own size.
    wxSize screen(0, 0);
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        screen.x = std::max(screen.x, wxDisplay(i).GetGeometry().width);
        screen.y = std::max(screen.y, wxDisplay(i).GetGeometry().height);
    }
    ASSERT_GT(screen.x, 0);
    const wxSize photo(2 * screen.x + 400, 2 * screen.x * 3 / 4 + 300);   // 4:3, larger both ways
    wxInitAllImageHandlers();
    ASSERT_TRUE(platform::create_folders(platform::images_folder()));
    const wxString file = wxString::FromUTF8(platform::images_folder() + "/chosen.jpg");
    ASSERT_TRUE(wxImage(photo).SaveFile(file, wxBITMAP_TYPE_JPEG));
    ASSERT_EQ(set_tile_picture_file("Harley-Davidson", file), "");
    model_list_page::refresh_navigation(env.frame->context());
    ASSERT_TRUE(wait_until([&] { return env.find("Harley-Davidson")->picture().IsOk(); }));
    const wxBitmap& shown = env.find("Harley-Davidson")->picture();
    EXPECT_LE(shown.GetWidth(), screen.x);
    EXPECT_LE(shown.GetHeight(), screen.y);
    EXPECT_TRUE(shown.GetWidth() == screen.x || shown.GetHeight() == screen.y) << shown.GetWidth() << "x" << shown.GetHeight();
    EXPECT_NEAR(double(shown.GetWidth()) / shown.GetHeight(), 4.0 / 3.0, 0.01);

    ASSERT_TRUE(wxImage(40, 30).SaveFile(file, wxBITMAP_TYPE_JPEG));
    ASSERT_EQ(set_tile_picture_file("Harley-Davidson", file), "");
    model_list_page::refresh_navigation(env.frame->context());
    ASSERT_TRUE(wait_until([&] { return env.find("Harley-Davidson")->picture().IsOk(); }));
    EXPECT_EQ(env.find("Harley-Davidson")->picture().GetSize(), wxSize(40, 30));
}

// "Set Image" with a file the tile cannot take: told, and the old picture
// stays (none, where there was none). The images folder cannot be written
// (read-only; root writes there all the same, so for root a file stands in
// its place), or the file chosen is a photo cut short (from a stick pulled
// out too early).
TEST(VehicleRoads, SetImageTellsAPictureItCannotTakeAndKeepsTheOldOne)
{
    wxInitAllImageHandlers();
    struct row {
        const char* name;
        bool cut_file;
        bool ending;   // the program began to end while the picture was copied
    };
    const row rows[] = {
        {"the images folder cannot be written", false, false},
        {"a photo cut short", true, false},
        {"the images folder cannot be written, the program ending meanwhile", false, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const bool cut_file = r.cut_file;
        nav_env env;
        env.press("My Vehicles");
        env.press("Cruiser");
        const std::string chosen = env.home.path() + "/photo.jpg";
        wxImage photo(640, 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                photo.SetRGB(x, y, (unsigned char)(x + y), (unsigned char)(x * 3), (unsigned char)(y ^ x));
        ASSERT_TRUE(photo.SaveFile(wxString::FromUTF8(chosen), wxBITMAP_TYPE_JPEG));
        const std::string tile = tile_picture_path("Harley-Davidson");
        std::string old;
        if (cut_file) {
            set_tile_picture(env.frame->context(), "Harley-Davidson", wxString::FromUTF8(chosen));
            ASSERT_TRUE(testing_support::wait_for_background_outcomes());
            ASSERT_TRUE(env.dialogs.messages.empty());
            old = testing_support::read_file(tile);
            ASSERT_FALSE(old.empty());
            testing_support::write_file(chosen, old.substr(0, old.size() / 2));
        } else if (::geteuid() == 0) {
            std::filesystem::remove_all(platform::images_folder());
            testing_support::write_file(platform::images_folder(), "");
        } else {
            ASSERT_TRUE(platform::create_folders(platform::images_folder()));
            ::chmod(platform::images_folder().c_str(), 0555);
        }
        if (r.ending)
            platform::hold_outcomes_for_tests();
        set_tile_picture(env.frame->context(), "Harley-Davidson", wxString::FromUTF8(chosen));
        if (r.ending) {
            // No window tells it any more: the program's last word does.
            ASSERT_TRUE(wait_until([] { return platform::outcomes_held_for_tests() == 1; }));
            platform::begin_application_end();
            platform::release_outcomes_for_tests();
            platform::wait_for_background_work();
            const std::vector<std::string> kept = platform::take_untold_notices();
            platform::end_application_end();
            pump_events();
            EXPECT_TRUE(env.dialogs.messages.empty());
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_NE(kept[0].find("was not set as the picture of Harley-Davidson"), std::string::npos) << kept[0];
        } else {
            ASSERT_TRUE(wait_until([&] { return !env.dialogs.messages.empty(); }));
            EXPECT_NE(env.dialogs.messages.back().find("was not set as the picture of Harley-Davidson"),
                      std::string::npos)
                << env.dialogs.messages.back();
        }
        if (cut_file)
            EXPECT_TRUE(testing_support::read_file(tile) == old) << "the old picture changed";
        else
            EXPECT_FALSE(std::filesystem::is_regular_file(tile));
        ::chmod(platform::images_folder().c_str(), 0755);
    }
}

// A tile's picture is read off the GUI thread: the page shows at once
// without it, and the picture reaches the tile only while the tile lives
// (the page replaced first: dropped; under AddressSanitizer a picture set on
// the gone tile would be reported).
TEST(VehicleRoads, ATilePictureIsReadOffTheGuiThreadAndReachesOnlyALiveTile)
{
    struct row {
        const char* what;
        bool page_goes_first;
    };
    for (const row& r : {row{"the tile still there", false}, row{"the page replaced first", true}}) {
        SCOPED_TRACE(r.what);
        nav_env env;
        env.press("My Vehicles");
        env.press("Cruiser");
        ASSERT_TRUE(platform::create_folders(platform::images_folder()));
        ASSERT_TRUE(wxImage(40, 30).SaveFile(wxString::FromUTF8(tile_picture_path("Harley-Davidson")),
                                             wxBITMAP_TYPE_BMP));
        platform::hold_outcomes_for_tests();
        model_list_page::refresh_navigation(env.frame->context());
        wxWeakRef<tilewindow> tile(env.find("Harley-Davidson"));
        ASSERT_TRUE(tile);
        EXPECT_FALSE(tile->picture().IsOk()) << "decoded while the page was built";
        EXPECT_TRUE(wait_until([] { return platform::outcomes_held_for_tests() >= 1; })) << "no read in flight";
        if (r.page_goes_first) {
            env.press("Harley-Davidson");
            ASSERT_FALSE(tile);
        }
        platform::release_outcomes_for_tests();
        EXPECT_TRUE(wait_until([] { return platform::outcomes_held_for_tests() == 0; }));
        pump_events();
        if (!r.page_goes_first) {
            EXPECT_TRUE(wait_until(
                [&] { return tile && tile->picture().IsOk() && tile->picture().GetSize() == wxSize(40, 30); }));
        }
    }
}

namespace {

homepage* home_page_of(mainframe* frame)
{
    return dynamic_cast<homepage*>(frame->page_in_view());
}

wxTextCtrl* mpn_box(mainframe* frame)
{
    homepage* page = home_page_of(frame);
    return page ? page->search_box() : nullptr;
}

// A key going down in the MPN box.
void key_down(wxTextCtrl* box, int code)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    key.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(key);
}

}

TEST(MpnSearch, EnterFindsThePartAndItsVehicleType)
{
    nav_env env;
    wxTextCtrl* box = mpn_box(env.frame);
    ASSERT_NE(box, nullptr);
    box->ChangeValue("45100-MEE-013");
    key_down(box, WXK_RETURN);
    ASSERT_TRUE(wait_until([&] { return env.parts_page_shown(); }));
    EXPECT_EQ(env.frame->current_session().vehicle_type, "Sportbike");
    EXPECT_EQ(env.frame->current_session().part_group, "Sportbike");
    EXPECT_EQ(session_specific(*env.frame, "Manufacturer Part Number"), "45100-MEE-013");
    // Asked twice: by the search, and by the parts page for the part names.
    const auto asked = env.requests("/mpn2part/45100-MEE-013/");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].target, "/mpn2part/45100-MEE-013/");
}

// A number the maker's server has no part for: the seller is told so and
// stays on the home page with the road as it was; the number went out
// encoded as one path piece.
TEST(MpnSearch, ANumberNobodyKnowsSaysSoAndStaysHome)
{
    nav_env env;
    edit_session(*env.frame)->part_group = "Cruiser";
    edit_session(*env.frame)->vehicle_type = "Cruiser";
    wxWeakRef<wxWindow> home(env.frame->page_in_view());
    mpn_box(env.frame)->ChangeValue("NOPE 1/2");
    home_page_of(env.frame)->on_mpn_search();
    ASSERT_TRUE(wait_until([&] { return !env.dialogs.messages.empty(); }));
    EXPECT_EQ(env.dialogs.messages, std::vector<std::string>{"No part found for NOPE 1/2."});
    pump_events();
    EXPECT_TRUE(home);
    EXPECT_EQ(env.frame->page_in_view(), home.get());
    EXPECT_EQ(env.frame->kind(), page_kind::home);
    EXPECT_EQ(mpn_box(env.frame)->GetValue(), "NOPE 1/2");
    EXPECT_EQ(env.frame->current_session().vehicle_type, "Cruiser");
    EXPECT_EQ(env.frame->current_session().part_group, "Cruiser");
    EXPECT_TRUE(env.frame->current_session().specifics.empty());
    std::vector<standin::recorded_request> lookups;
    for (auto& r : env.standin.server().received())
        if (r.path.rfind("/mpn2part/", 0) == 0)
            lookups.push_back(std::move(r));
    ASSERT_FALSE(lookups.empty());
    EXPECT_EQ(lookups.back().target, "/mpn2part/NOPE%201%2F2/");
}

// The lookup waits off the GUI thread: the home page stays in view and the
// window keeps handling events until the maker's server answers.
TEST(MpnSearch, TheWindowWorksWhileTheLookupWaits)
{
    nav_env env;
    testing_support::loopback_server maker;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    maker.http().Get(R"(/mpn2part/.*)", [released](const httplib::Request&, httplib::Response& res) {
        released.wait();
        res.set_content(R"([{"part": "Front Brake Caliper", "vehicle": "Sportbike"}])", "application/json");
    });
    // The part's MPN data.
    maker.http().Get(R"(/.*)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    maker.start();
    testing_support::off_gui_thread([] { (void)get_parts(false); });   // the templates come from the stand-in
    write_registry_string(wxString::FromUTF8(maker.base_url()), "Server URL");
    wxWeakRef<wxWindow> home(env.frame->page_in_view());
    mpn_box(env.frame)->ChangeValue("45100-MEE-013");
    home_page_of(env.frame)->on_mpn_search();
    bool ran = false;
    env.frame->CallAfter([&] { ran = true; });
    EXPECT_TRUE(wait_until([&] { return ran; }));
    EXPECT_EQ(env.frame->page_in_view(), home.get());
    EXPECT_TRUE(env.frame->current_session().specifics.empty());

    release.set_value();
    EXPECT_TRUE(wait_until([&] { return env.parts_page_shown(); }));
    EXPECT_EQ(session_specific(*env.frame, "Manufacturer Part Number"), "45100-MEE-013");
    maker.stop();
}

// Back to the home page and a vehicle road started there leave the search:
// its number is no longer among the specifics.
TEST(MpnSearch, LeavingTheSearchForgetsItsNumber)
{
    nav_env env;
    auto search = [&] {
        mpn_box(env.frame)->ChangeValue("45100-MEE-013");
        home_page_of(env.frame)->on_mpn_search();
        ASSERT_TRUE(wait_until([&] { return env.parts_page_shown(); }));
        ASSERT_EQ(env.frame->current_session().specifics.count("Manufacturer Part Number"), 1u);
    };
    search();
    click_tool(*env.frame, banner_tool::back);
    EXPECT_EQ(env.frame->kind(), page_kind::home);
    EXPECT_EQ(env.frame->current_session().specifics.count("Manufacturer Part Number"), 0u);

    search();
    click_tool(*env.frame, banner_tool::back);
    edit_session(*env.frame)->specifics["Manufacturer Part Number"] = "45100-MEE-013";   // as an older build left it
    const tile_pick sportbike{"Sportbike", std::nullopt};
    homepage::on_vehicle_type(env.frame->context(), &sportbike);
    // The road hands its session on with the page it leads to.
    ASSERT_TRUE(wait_until([&] { return env.frame->kind() == page_kind::tiles; }));
    EXPECT_EQ(env.frame->current_session().specifics.count("Manufacturer Part Number"), 0u);
}

TEST(MpnSearch, NothingHappensForAnEmptyBoxOrAnotherKey)
{
    nav_env env;
    wxWeakRef<wxWindow> home(env.frame->page_in_view());
    wxTextCtrl* box = mpn_box(env.frame);
    key_down(box, WXK_RETURN);   // empty box
    pump_events();
    box->ChangeValue("45100-MEE-013");
    key_down(box, WXK_NUMPAD_ENTER);   // only key code 13 searches
    pump_events();
    EXPECT_TRUE(home);
    EXPECT_EQ(env.frame->page_in_view(), home.get());
    EXPECT_TRUE(env.frame->current_session().specifics.empty());
    for (const auto& r : env.standin.server().received())
        EXPECT_EQ(r.path.rfind("/mpn2part/", 0), std::string::npos) << r.path;

    // The Search button runs it as well.
    wxButton* search = search_button(env.frame);
    ASSERT_NE(search, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, search->GetId());
    click.SetEventObject(search);
    search->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(wait_until([&] { return env.parts_page_shown(); }));
}

TEST(MpnSearch, AReplyThatIsNoJsonLeavesThePageAndTellsWhy)
{
    nav_env env;
    standin::scripted_reply bad;
    bad.body = "<html>Server error</html>";
    env.standin.server().script("GET", "/mpn2part/X1/", bad);
    wxWeakRef<wxWindow> home(env.frame->page_in_view());
    mpn_box(env.frame)->ChangeValue("X1");
    home_page_of(env.frame)->on_mpn_search();
    std::vector<std::string> thrown;
    ASSERT_TRUE(wait_until([&] {
        thrown = testing_support::take_handler_exceptions();
        return !thrown.empty();
    }));
    EXPECT_NE(thrown[0].find("a web page came instead of the answer"), std::string::npos) << thrown[0];
    EXPECT_TRUE(home);
    EXPECT_EQ(env.frame->page_in_view(), home.get());
    EXPECT_TRUE(env.frame->current_session().specifics.empty());
}

TEST(DonorVehicles, HomeShowsTheRecentVehiclesAndOpensOne)
{
    nav_env env(true);
    env.go_home();
    EXPECT_EQ(env.labels(), (std::vector<std::string>{"Blue CBR", "Polaris from the auction", "Sportster shop bike",
                                                      "Add New...", "Add New...", "Add New..."}));
    EXPECT_FALSE(env.requests("/recent.json").empty());
    EXPECT_EQ(env.requests("/recent.json")[0].header("X-Access-Token"), "demo-token");
    EXPECT_TRUE(env.find("Blue CBR")->has_menu());

    env.press("Blue CBR");
    ASSERT_EQ(env.frame->kind(), page_kind::donor_panel);
    EXPECT_EQ(donor_fields_of(env.frame).name, "Blue CBR");
    EXPECT_EQ(donor_fields_of(env.frame).price, "1800");
    EXPECT_EQ(donor_fields_of(env.frame).year, "2005");
    EXPECT_EQ(donor_fields_of(env.frame).speedo, "21455");
    EXPECT_EQ(donor_fields_of(env.frame).title_mileage, "21450");
    EXPECT_EQ(donor_fields_of(env.frame).video, "https://video.example.com/blue-cbr");
    EXPECT_EQ(env.frame->current_session().vehicle.make, "Honda");
    EXPECT_EQ(env.frame->current_session().vehicle.title, "Honda CBR600RR");
    EXPECT_EQ(env.frame->current_session().range, range_index(0));

    // The panel's boxes go with it.
    env.go_home();
    EXPECT_NE(env.frame->kind(), page_kind::donor_panel);

    // "Add New..." walks the model list.
    env.press("Add New...");
    EXPECT_NE(env.find("Honda"), nullptr);
}

TEST(DonorVehicles, TheModelListRoadEndsOnThePanel)
{
    nav_env env(true);
    edit_session(*env.frame)->vehicle_type = "Cruiser";
    model_list_page::refresh_navigation(env.frame->context());
    // The makes come once the models were loaded.
    ASSERT_TRUE(wait_until([&] { return env.find("Harley-Davidson") != nullptr; }));
    env.press("Harley-Davidson");
    env.press("Sportster 1200 Custom/Sportster 1200 Roadster");
    env.press("2004-2013/2004-2008");
    env.press("Sportster 1200");
    env.press("Roadster");
    ASSERT_EQ(env.frame->kind(), page_kind::donor_panel);
    EXPECT_EQ(env.frame->page_in_view()->GetName(), "panel");
    EXPECT_EQ(env.frame->current_session().range, range_index(1));
    EXPECT_TRUE(donor_fields_of(env.frame).name.empty());
}

TEST(DonorVehicles, HidingAVehicleKeepsItOffTheList)
{
    nav_env env(true);
    donor_vehicles_page::on_ignore_recent(env.frame->context(), "Blue CBR");
    ASSERT_TRUE(wait_until([&] { return env.frame->kind() == page_kind::tiles; }));
    EXPECT_EQ(read_registry_string("Ignore Recent"), "Blue CBR");
    EXPECT_EQ(env.find("Blue CBR"), nullptr);
    EXPECT_NE(env.find("Sportster shop bike"), nullptr);
    donor_vehicles_page::on_ignore_recent(env.frame->context(), "Polaris from the auction");
    ASSERT_TRUE(wait_until([&] { return env.frame->kind() == page_kind::tiles; }));
    EXPECT_EQ(read_registry_string("Ignore Recent"), "Blue CBR\nPolaris from the auction");
    EXPECT_EQ(env.labels(), (std::vector<std::string>{"Sportster shop bike", "Add New...", "Add New..."}));
}

TEST(DonorVehicles, MissingModelsBadRecordsAndFailuresAreTold)
{
    nav_env env(true);
    standin::scripted_reply recent;
    recent.content_type = "application/json";
    recent.body = R"([
        {"bike_name": "Renamed", "make": "Honda", "model": "CBR600RR", "submodel": "", "first_year": 2003,
         "last_year": 2007, "year": 2005, "purchase_price": 1, "title_mileage": 2, "speedo_mileage": 3},
        {"bike_name": "Half a record", "make": "Honda"},
        {"bike_name": "No make", "model": "CBR600RR", "submodel": "", "first_year": 2003, "last_year": 2006,
         "year": 2005, "purchase_price": 1, "title_mileage": 2, "speedo_mileage": 3}])";
    env.standin.server().script("GET", "/recent.json", recent);
    env.go_home();
    EXPECT_EQ(env.labels(), (std::vector<std::string>{"Renamed", "Add New...", "Add New..."}));

    wxWeakRef<wxWindow> page(env.frame->page_in_view());
    env.dialogs.messages.clear();
    env.find("Renamed")->activate();
    // Told once the models were loaded.
    EXPECT_TRUE(wait_until([&] { return !env.dialogs.messages.empty(); }));
    EXPECT_TRUE(page);
    EXPECT_EQ(env.frame->page_in_view(), page.get());
    EXPECT_EQ(env.dialogs.messages,
              (std::vector<std::string>{"Model Honda CBR600RR 2003-2007 not found. Possibly it was deleted."}));

    // RideRoster switched off while the donor page is shown: refused, page kept.
    env.standin.server().clear_scripts();
    env.go_home();
    write_registry_dword("Enable RideRoster", 0);
    page = env.frame->page_in_view();
    env.dialogs.messages.clear();
    env.find("Blue CBR")->activate();
    pump_events();
    EXPECT_TRUE(page);
    EXPECT_EQ(env.frame->page_in_view(), page.get());
    EXPECT_NE(env.frame->kind(), page_kind::donor_panel);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_NE(env.dialogs.messages[0].find("RideRoster is switched off"), std::string::npos);

    // A list that cannot be read: the message, and an empty page area.
    write_registry_dword("Enable RideRoster", 1);
    standin::scripted_reply broken;
    broken.body = "not json";
    env.standin.server().script("GET", "/recent.json", broken);
    env.dialogs.messages.clear();
    env.go_home();
    EXPECT_EQ(env.frame->page_in_view(), nullptr);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_NE(env.dialogs.messages[0].find("the recent donor vehicles were not loaded"), std::string::npos)
        << env.dialogs.messages[0];
}

// --- the tile window ------------------------------------------------------------------

namespace {

struct tile_frame {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "tiles", wxDefaultPosition, wxSize(400, 300));
    tilewindow* tile = nullptr;
    tilewindow* other = nullptr;
    int activations = 0;
    int menus = 0;
    tile_frame()
    {
        tile = new tilewindow(frame, "Tires & Accessories");
        other = new tilewindow(frame, "Other");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(tile, 1, wxEXPAND);
        sizer->Add(other, 1, wxEXPAND);
        frame->SetSizer(sizer);
        tile->on_activate([this] { ++activations; });
        tile->on_menu([this] { ++menus; });
        frame->Show();
        pump_events();
    }
    ~tile_frame()
    {
        frame->Destroy();
        pump_events();
    }
    void send(wxEvent& event)
    {
        event.SetEventObject(tile);
        tile->GetEventHandler()->ProcessEvent(event);
    }
    void key(int code)
    {
        wxKeyEvent k(wxEVT_KEY_DOWN);
        k.m_keyCode = code;
        send(k);
    }
};

}

TEST(TileWindow, KeysAndPressesActivateLaterFromTheEventLoop)
{
    tile_frame f;
    EXPECT_EQ(f.tile->GetLabel(), "Tires & Accessories");   // '&' is text, not a mnemonic
    f.key(WXK_RETURN);
    EXPECT_EQ(f.activations, 0);   // not from inside the key's handling
    EXPECT_TRUE(f.tile->pressed());
    pump_events();
    EXPECT_EQ(f.activations, 1);
    EXPECT_FALSE(f.tile->pressed());
    f.key(WXK_SPACE);
    pump_events();
    f.key(WXK_NUMPAD_ENTER);
    pump_events();
    f.key('A');
    pump_events();
    EXPECT_EQ(f.activations, 3);

    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(wxPoint(20, 20));
    f.send(press);
    pump_events();
    EXPECT_EQ(f.activations, 4);
    // The second press of a double click is no new activation.
    wxMouseEvent again(wxEVT_LEFT_DOWN);
    again.SetPosition(wxPoint(21, 20));
    f.send(again);
    wxMouseEvent dclick(wxEVT_LEFT_DCLICK);
    f.send(dclick);
    pump_events();
    EXPECT_EQ(f.activations, 4);

    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU);
    f.send(menu);
    pump_events();
    EXPECT_EQ(f.menus, 1);
}

TEST(TileWindow, DrawnInTheFontItWasGivenOrElseTheButtonsFont)
{
    tile_frame f;
    const wxFont button = wxButton::GetClassDefaultAttributes().font;
    EXPECT_EQ(f.tile->GetFont().GetFaceName(), button.GetFaceName());
    EXPECT_EQ(f.tile->GetFont().GetPointSize(), button.GetPointSize());
    wxFont large = button;
    large.SetPointSize(button.GetPointSize() + 7);
    auto* given = new tilewindow(f.frame, "Given", wxBitmap(), "button", large);
    EXPECT_EQ(given->GetFont().GetPointSize(), button.GetPointSize() + 7);
    EXPECT_EQ(given->GetFont().GetFaceName(), button.GetFaceName());
    EXPECT_EQ(given->GetName(), "button");
}

TEST(TileWindow, HoverAndFocusAndATileThatGoesWithItsActivation)
{
    tile_frame f;
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    f.send(enter);
    EXPECT_TRUE(f.tile->hovered());
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    f.send(leave);
    EXPECT_FALSE(f.tile->hovered());

    EXPECT_TRUE(f.tile->AcceptsFocus());
    f.other->SetFocus();
    pump_events();
    if (wxWindow::FindFocus()) {   // a display without a window manager may give no focus at all
        EXPECT_EQ(wxWindow::FindFocus(), f.other);
        f.tile->SetFocus();
        pump_events();
        EXPECT_EQ(wxWindow::FindFocus(), f.tile);
    }

    // The activation may destroy the tile itself.
    tilewindow* doomed = f.other;
    bool ran = false;
    doomed->on_activate([&] {
        ran = true;
        doomed->Destroy();
    });
    doomed->activate();
    pump_events();
    EXPECT_TRUE(ran);

    // A queued activation of a tile that is gone meanwhile does nothing.
    int late = 0;
    f.tile->on_activate([&] { ++late; });
    f.tile->activate();
    f.tile->Destroy();
    pump_events();
    EXPECT_EQ(late, 0);
}
