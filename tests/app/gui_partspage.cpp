// The parts page under a display, on the stand-in's demo catalogue: the
// listed templates with their thumbnails, group buttons, search, the
// variation drill-down, opening a part, and the picture-count line.
#include "controls/groupbutton.h"
#include "controls/icongrid.h"
#include "app/mainframe.h"
#include "app/mpnsearch.h"
#include "app/openframe.h"
#include "app/partspage.h"
#include "app/thumbnailloader.h"
#include "platform/outages.h"
#include "platform/background.h"

#include "core/cataloguereset.h"
#include "core/mpndatabase.h"
#include "core/partpictures.h"
#include "core/partstore.h"
#include "core/taglists.h"
#include "core/settings.h"
#include "platform/knownfolders.h"
#include "standin/standin.h"
#include "support/pageseen.h"
#include "platform/httptransfers.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "windowenv.h"

#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/listbase.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

using testing_support::pump_events;
using testing_support::wait_until;

namespace {

// The parts page in view; null when another page is.
partspage* parts_shown(const mainframe& frame)
{
    // The cast yields null when the page in view is not a partspage, which is how the tests tell
    // that the parts page has been replaced.
    return dynamic_cast<partspage*>(frame.page_in_view());
}

// A main window on the demo back end with an eBay token, and a clean
// catalogue before and after.
struct parts_env {
    // The catalogue is reset first so that nothing an earlier test left behind is in it. The token
    // and its expiry are written before the frame is built, so the frame never exists without a
    // token.
    parts_env()
    {
        // Shared with the destructor so that each test starts and ends on the same empty
        // catalogue, database and MPN state.
        clean();
        set_ebay_access_token("seller-token");
        write_registry_dword("eBay Access Token Expires At", 2000000000);
        frame = new mainframe;
        // The model is set before any page is shown, so show_parts lists that vehicle's templates
        // and the window title names it.
        edit_session(*frame)->set_current_model(cbr600rr_one_range());
        // The templates and the condition lists as the program has them
        // once its downloads came.
        testing_support::off_gui_thread([] {
            (void)get_parts(false);
            (void)get_condition_lists();
        });
    }
    ~parts_env()
    {
        // Downloads of thumbnails end before the stand-in does.
        wait_until([this] { return standin_idle(); });
        // A test whose window closes itself sets frame to null so that a second Destroy is not
        // attempted.
        if (frame)
            frame->Destroy();
        // Destroy on a top-level window is deferred; pumping lets the deletion finish before the
        // catalogue is reset under it.
        pump_events();
        clean();
    }
    static void clean()
    {
        reset_parts_for_tests();
        reset_database();
        reset_mpn_for_tests();
    }

    // With a zero timeout, wait_idle only polls and never blocks, so wait_until can call this over
    // and over while events keep being pumped.
    bool standin_idle()
    {
        // Nothing the window asked for is still on its way to the stand-in
        // or back: no transfer in flight, no work off the GUI thread.
        pump_events();
        // Both must hold: a finished transfer can still have its result being handled off the GUI
        // thread.
        return platform::http_transfers::current().wait_idle(std::chrono::milliseconds(0)) &&
               platform::background_work_idle();
    }

    // Looked up by window name on each call, so it returns null once the parts page and its grid
    // are gone.
    icon_grid* list() const { return dynamic_cast<icon_grid*>(frame->FindWindow("listCtrl")); }
    wxTextCtrl* search() const { return dynamic_cast<wxTextCtrl*>(frame->FindWindow("search")); }

    // Titles in row order. The null check in the loop condition gives an empty vector when there
    // is no grid.
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        icon_grid* l = list();
        for (long row = 0; l && row < l->GetItemCount(); ++row)
            out.push_back(l->GetItemText(row).utf8_string());
        return out;
    }
    // Returns the first row whose title matches exactly, or -1 when none matches or there is no
    // grid.
    long row_of(const std::string& title) const
    {
        icon_grid* l = list();
        for (long row = 0; l && row < l->GetItemCount(); ++row)
            if (l->GetItemText(row).utf8_string() == title)
                return row;
        return -1;
    }
    // Tests read 0 as the placeholder and any higher index as a thumbnail that has arrived.
    int image_of(const std::string& title) const { return list()->GetItemImage(row_of(title)); }

    // Collects the group buttons among the direct children of the page in view, in child order,
    // which the tests expect to follow the label order.
    std::vector<group_button*> buttons() const
    {
        std::vector<group_button*> out;
        for (wxWindow* w : frame->page_in_view()->GetChildren())
            if (auto* b = dynamic_cast<group_button*>(w))
                out.push_back(b);
        return out;
    }
    // Null when no button has that label, which is how the tests check that a group's button was
    // removed.
    group_button* button(const std::string& label) const
    {
        for (group_button* b : buttons())
            if (b->GetLabel().utf8_string() == label)
                return b;
        return nullptr;
    }
    // A wxEVT_BUTTON event carrying the button's id and object is processed on the button itself,
    // as a real click would be, and the pump then lets any queued work run.
    static void press(group_button* b)
    {
        wxCommandEvent click(wxEVT_BUTTON, b->GetId());
        click.SetEventObject(b);
        b->ProcessWindowEvent(click);
        pump_events();
    }

    // Sends the activation a double-click or Enter would send, with m_itemIndex set to the row of
    // the title so the page's handler opens that template.
    void activate(const std::string& title)
    {
        wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, list()->GetId());
        event.SetEventObject(list());
        event.m_itemIndex = row_of(title);
        list()->ProcessWindowEvent(event);
        pump_events();
    }

    // Declared before frame, so it is constructed before the constructor body builds the frame and
    // destroyed only after the destructor body has destroyed it.
    window_env env;
    mainframe* frame = nullptr;
};

// Answers every modal dialog with OK, keeping its message.
class dialog_answerer : public wxModalDialogHook {
public:
    // The hook is active only while this object lives: it is registered here and unregistered in
    // the destructor.
    dialog_answerer() { Register(); }
    ~dialog_answerer() override { Unregister(); }
    std::vector<std::string> messages;

protected:
    // Returning anything other than wxID_NONE makes wxWidgets skip showing the dialog and return
    // that value from ShowModal, so no test ever blocks on a modal window.
    int Enter(wxDialog* dialog) override
    {
        // Each record is "title:", with the message appended only for message boxes. Other dialogs
        // are recorded by their title alone.
        std::string text = dialog->GetTitle().utf8_string() + ":";
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
            text += " " + box->GetMessage().utf8_string();
        messages.push_back(text);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// The full listing for the demo vehicle with no group or search chosen, in the order the grid
// shows it.
const std::vector<std::string> demo_titles = {
    "Fuel Tank",   "Front Wheel",  "Front Brake Caliper", "Rear Brake Caliper", "Headlight",
    "Muffler",     "Exhaust Header", "Carburetor",        "Front Forks",        "Mirror",
    "Brake Caliper", "Brake Rotor", "Oil Pump",           "Riding Jacket",
};

}

TEST(PartsPage, DemoVehicleListsItsTemplatesWithThumbnails)
{
    parts_env p;
    // show_parts builds a fresh page. The pump lets its layout and the first requests run.
    p.frame->show_parts();
    pump_events();
    ASSERT_NE(p.list(), nullptr);
    EXPECT_EQ(p.frame->GetTitle(), "Partwright: Honda CBR600RR 2007-2012");
    // Hidden templates and the variations of Front Brake Caliper are not listed.
    EXPECT_EQ(p.titles(), demo_titles);
    // The page holds more templates than the grid lists, so the list and vehicle_parts differ in
    // length.
    EXPECT_EQ(parts_shown(*p.frame)->vehicle_parts().size(), 16u);
    EXPECT_EQ(p.list()->GetImageList(), parts_shown(*p.frame)->parts_images());
    // Item data: the template's identity.
    EXPECT_EQ(p.list()->GetItemData(0), parts_shown(*p.frame)->vehicle_parts()[0].hash());

    // The four templates with pictures on the server get them; the others keep the placeholder.
    const std::vector<std::string> pictured = {"Fuel Tank", "Front Wheel", "Front Brake Caliper", "Headlight"};
    // Thumbnails arrive asynchronously, so the test polls until each pictured tile has an index
    // above the placeholder's.
    ASSERT_TRUE(wait_until([&] {
        for (const auto& t : pictured)
            if (p.image_of(t) <= 0)
                return false;
        return true;
    })) << "thumbnails did not arrive";
    EXPECT_EQ(p.image_of("Muffler"), 0);
    EXPECT_EQ(p.image_of("Riding Jacket"), 0);
    // One placeholder plus the four downloaded thumbnails.
    EXPECT_EQ(parts_shown(*p.frame)->parts_images()->GetImageCount(), 5);
    // Each downloaded picture is written into the images folder under its file name.
    for (const char* name : {"fuel-tank.bmp", "front-wheel.bmp", "brake-caliper.bmp", "headlight.bmp"})
        EXPECT_TRUE(std::filesystem::exists(platform::images_folder() + "/" + name)) << name;
    const auto asked = p.env.standin.server().received("/media/parts/fuel-tank.bmp");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].target, "/media/parts/fuel-tank.bmp");

    // A page built again reads the pictures from the folder: no more downloads.
    p.env.standin.server().clear_received();
    p.frame->show_parts();
    ASSERT_TRUE(wait_until([&] { return p.image_of("Headlight") > 0; }));
    // With the files already in the folder, the rebuilt page gets its picture without asking the
    // server again.
    EXPECT_TRUE(p.env.standin.server().received("/media/parts/headlight.bmp").empty());
}

namespace {

// Writes a 64 by 64 picture of one colour as the BMP file and moves its
// time written on by `later` seconds, so that a rewrite of the same size
// differs in its signature even on a coarse clock.
void write_picture_file(const wxString& file, const wxColour& colour, int later)
{
    // 64 by 64, so the centre pixel read by centre_of lies inside the single-colour area.
    wxImage picture(64, 64);
    picture.SetRGB(wxRect(0, 0, 64, 64), colour.Red(), colour.Green(), colour.Blue());
    ASSERT_TRUE(picture.SaveFile(file, wxBITMAP_TYPE_BMP));
    const std::string path = file.utf8_string();
    // The write time is moved forward by hand because two writes within one tick of a coarse clock
    // would otherwise carry the same time and size.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(later));
}

// Reads the pixel at (32, 32), the centre of the 64 by 64 pictures written above.
wxColour centre_of(const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(32, 32), image.GetGreen(32, 32), image.GetBlue(32, 32));
}

}

// The maker's server is down: every missing picture fails to download, and
// one message says so, naming the server and what was not done; the tiles
// keep their placeholders.
TEST(PartsPage, MissingPicturesDuringAnOutageAreOneMessage)
{
    parts_env p;
    // Outages are forgotten before and after, so the one this test causes is the only one noted
    // and none is left for later tests.
    platform::forget_outages();
    testing_support::notice_recorder notices;
    testing_support::box_recorder boxes;
    p.env.standin.server().stop();
    // Arriving batches are ignored. Only the notices and boxes are checked.
    thumbnail_loader loader([](std::vector<thumbnail>&) {});
    std::vector<thumbnail_job> jobs;
    // Twelve distinct pictures with identities 100 to 111, none of them in the images folder, so
    // each one needs a download.
    for (int i = 0; i < 12; ++i) {
        part t;
        t.title = wxString::Format("Missing %d", i);
        t.group = "Body";
        t.image = wxString::Format("parts/missing-%d.bmp", i);
        jobs.push_back(thumbnail_job::of(t, std::uint32_t(100 + i)));
    }
    loader.load(jobs);
    // pending() reaches 0 only after every job has failed, so all twelve failures have been seen
    // before the messages are counted.
    ASSERT_TRUE(wait_until([&] { return loader.pending() == 0; }));
    pump_events();
    // The outage is reported as a notice, never as a message box.
    EXPECT_TRUE(boxes.boxes.empty());
    const std::vector<std::string> told = notices.texts();
    // Twelve failures give a single notice.
    ASSERT_EQ(told.size(), 1u);
    // rfind with position 0 matches only at the start, so this checks that the notice begins with
    // the server's address.
    EXPECT_EQ(told[0].rfind("The maker's server at 127.0.0.1:" + std::to_string(p.env.standin.port()) + " cannot be reached: ", 0),
              0u)
        << told[0];
    platform::forget_outages();
}

TEST(PartsPage, ThumbnailsAreKeptUntilTheirFileChanges)
{
    parts_env p;
    part t;
    t.title = "Kept Thumbnail";
    t.group = "Body";
    // A built-in template, so image_file() gives the local file that is written just below.
    t.builtin = true;
    const wxString file = t.image_file();
    write_picture_file(file, *wxRED, 0);

    std::vector<thumbnail> arrived;
    thumbnail_loader loader([&](std::vector<thumbnail>& batch) {
        for (thumbnail& one : batch)
            arrived.push_back(std::move(one));
    });
    thumbnail_bitmaps store;
    // One job as a page makes it, and what arrives for it.
    auto load = [&] {
        thumbnail_job job = thumbnail_job::of(t, 7);
        store.describe(job);
        arrived.clear();
        loader.load({job});
        // EXPECT rather than ASSERT, because an ASSERT cannot return from a lambda that has to
        // yield a value.
        EXPECT_TRUE(wait_until([&] { return !arrived.empty(); }));
        // An empty thumbnail on timeout keeps the test running, so the checks that follow fail
        // instead of crashing.
        return arrived.empty() ? thumbnail() : std::move(arrived.front());
    };

    // The first time the file is decoded and its thumbnail kept.
    thumbnail first = load();
    EXPECT_FALSE(first.unchanged);
    // take() on a freshly decoded thumbnail returns its bitmap and keeps it, which is why the
    // store's size becomes 1.
    const wxBitmap red = store.take(first);
    ASSERT_TRUE(red.IsOk());
    EXPECT_EQ(centre_of(red), *wxRED);
    EXPECT_EQ(store.size(), 1u);

    // Unchanged, the file is only looked at and the kept bitmap serves.
    thumbnail again = load();
    // An unchanged answer carries no decoded image. The bitmap comes from the store.
    EXPECT_TRUE(again.unchanged);
    EXPECT_EQ(again.image, nullptr);
    EXPECT_TRUE(store.take(again).IsSameAs(red));

    // Rewritten, it is decoded again, and the new thumbnail is kept.
    write_picture_file(file, *wxBLUE, 2);
    thumbnail changed = load();
    EXPECT_FALSE(changed.unchanged);
    const wxBitmap blue = store.take(changed);
    EXPECT_EQ(centre_of(blue), *wxBLUE);
    thumbnail after = load();
    EXPECT_TRUE(after.unchanged);
    EXPECT_TRUE(store.take(after).IsSameAs(blue));

    // An unchanged answer finds nothing once the kept thumbnail is gone.
    thumbnail late = load();
    store.clear();
    EXPECT_FALSE(store.take(late).IsOk());

    // Without the file there is no thumbnail and nothing kept for it.
    std::filesystem::remove(file.utf8_string());
    // A missing file has no signature, so nothing can match a kept thumbnail.
    EXPECT_FALSE(picture_signature_of(file));
}

TEST(PartsPage, ABuiltAgainPageShowsChangedAndNoLongerKeptThumbnails)
{
    parts_env p;
    p.frame->show_parts();
    ASSERT_TRUE(wait_until([&] { return p.image_of("Headlight") > 0; })) << "thumbnails did not arrive";
    // Reads the bitmap at the index the Headlight tile now shows, formatted as "#RRGGBB" for an
    // exact string comparison.
    auto headlight_colour = [&] {
        const wxBitmap shown = parts_shown(*p.frame)->parts_images()->GetBitmap(p.image_of("Headlight"));
        return centre_of(shown).GetAsString(wxC2S_HTML_SYNTAX).utf8_string();
    };

    // The picture file changed meanwhile: the next page shows the new one.
    const std::vector<part>& listed = parts_shown(*p.frame)->vehicle_parts();
    auto headlight = std::find_if(listed.begin(), listed.end(), [](const part& t) { return t.title == "Headlight"; });
    ASSERT_NE(headlight, listed.end());
    // The file behind the already shown thumbnail is rewritten with a later write time, so its
    // signature no longer matches the kept one.
    write_picture_file(headlight->image_file(), *wxGREEN, 2);
    p.frame->show_parts();
    ASSERT_TRUE(wait_until([&] { return p.image_of("Headlight") > 0; }));
    EXPECT_EQ(headlight_colour(), "#00FF00");

    // The kept thumbnails go while a page waits for its checks: the files
    // are decoded again and every thumbnail still arrives.
    p.frame->show_parts();
    thumbnail_bitmaps::program().clear();
    // Both tiles have to fill in, which shows that files whose thumbnails were dropped are decoded
    // again.
    ASSERT_TRUE(wait_until([&] { return p.image_of("Headlight") > 0 && p.image_of("Fuel Tank") > 0; }));
    EXPECT_EQ(headlight_colour(), "#00FF00");
}

TEST(PartsPage, GroupButtonsFilterAndShowTheChosenOne)
{
    parts_env p;
    p.frame->show_parts();
    std::vector<std::string> labels;
    for (group_button* b : p.buttons())
        labels.push_back(b->GetLabel().utf8_string());
    // "ALL" comes first, followed by the demo's groups in alphabetical order.
    EXPECT_EQ(labels, (std::vector<std::string>{"ALL", "Body", "Brakes", "Electrical", "Engine", "Exhaust",
                                                "Suspension", "Wheels"}));
    ASSERT_NE(p.button("ALL"), nullptr);
    EXPECT_TRUE(p.button("ALL")->is_chosen());
    EXPECT_FALSE(p.button("Brakes")->is_chosen());

    p.press(p.button("Brakes"));
    // A pressed group is kept both in the session and in the registry under "Part Group".
    EXPECT_EQ(p.frame->current_session().part_group, "Brakes");
    EXPECT_EQ(read_registry_string("Part Group"), "Brakes");
    // Riding Jacket is listed under every group these tests choose.
    EXPECT_EQ(p.titles(), (std::vector<std::string>{"Front Brake Caliper", "Rear Brake Caliper", "Brake Caliper",
                                                    "Brake Rotor", "Riding Jacket"}));
    EXPECT_TRUE(p.button("Brakes")->is_chosen());
    EXPECT_FALSE(p.button("ALL")->is_chosen());

    // A group chosen by its vehicle-type name lights its button ignoring case.
    edit_session(*p.frame)->part_group = "wheels";
    p.frame->show_parts();
    EXPECT_TRUE(p.button("Wheels")->is_chosen());
    EXPECT_EQ(p.titles(), (std::vector<std::string>{"Front Wheel", "Riding Jacket"}));

    p.press(p.button("ALL"));
    EXPECT_TRUE(p.frame->current_session().part_group.empty());
    EXPECT_EQ(p.titles(), demo_titles);

    // The vehicle type the vehicle pages chose is shown as the chosen group
    // even when no template has it, and "ALL" widens the list again.
    edit_session(*p.frame)->part_group = "Sportbike";
    p.frame->show_parts();
    ASSERT_NE(p.button("Sportbike"), nullptr);
    EXPECT_TRUE(p.button("Sportbike")->is_chosen());
    EXPECT_EQ(p.titles(), (std::vector<std::string>{"Riding Jacket"}));
    p.press(p.button("ALL"));
    EXPECT_EQ(p.titles(), demo_titles);
    // Once "ALL" is chosen, the button for a group no template has is dropped.
    EXPECT_EQ(p.button("Sportbike"), nullptr);
}

TEST(PartsPage, EveryGroupButtonIsInsideANarrowPage)
{
    parts_env p;
    // The client size is set first, and the page built below is sized to it.
    p.frame->SetClientSize(1024, 740);
    std::vector<part> many;
    // Twenty groups: enough buttons to need more than one line on a page this narrow.
    for (const char* group : {"Air Intake", "Body", "Brakes", "Controls", "Cooling", "Drivetrain", "Electrical",
                              "Engine", "Exhaust", "Frame", "Fuel", "Gauges", "Handlebars", "Lighting", "Seats",
                              "Suspension", "Transmission", "Wheels", "Accessories", "Fairings"}) {
        part one;
        one.title = wxString(group) + " Part";
        one.group = group;
        many.push_back(one);
    }
    // A page built directly from this list with an empty second argument, outside the frame's own
    // page handling, so it is destroyed by the test.
    auto* page = new partspage(p.frame->context(), many, {});
    page->SetSize(p.frame->GetClientSize());
    page->Layout();
    pump_events();
    // A rect at the origin with the page's client size. Each button's rect, in page coordinates,
    // must lie inside it.
    const wxRect inside(page->GetClientSize());
    int count = 0;
    for (wxWindow* child : page->GetChildren())
        if (auto* button = dynamic_cast<group_button*>(child)) {
            ++count;
            const wxRect at = button->GetRect();
            EXPECT_TRUE(inside.Contains(at)) << button->GetLabel() << " at " << at.x << "," << at.y << " "
                                             << at.width << "x" << at.height;
        }
    EXPECT_EQ(count, 21);   // "ALL" and the twenty groups
    // The parts list keeps most of the page.
    EXPECT_GT(page->list()->GetSize().y, 400);
    page->Destroy();
    pump_events();
}

TEST(PartsPage, TypingSearchWordsFilters)
{
    parts_env p;
    p.frame->show_parts();
    ASSERT_NE(p.search(), nullptr);
    EXPECT_EQ(p.search()->GetHint(), "Search");
    icon_grid* list = p.list();

    // Each word matches a part of a title regardless of case. The search also lists the Left and
    // Right variations, which the plain listing leaves out.
    p.search()->SetValue("fro cal");
    // Typing refills the same grid instead of building a new one.
    EXPECT_EQ(p.list(), list) << "the list is refilled, not rebuilt";
    EXPECT_EQ(p.titles(), (std::vector<std::string>{"Front Brake Caliper", "Front Brake Caliper Left",
                                                    "Front Brake Caliper Right"}));
    p.search()->SetValue("MUFF");
    EXPECT_EQ(p.titles(), (std::vector<std::string>{"Muffler"}));
    // An empty search brings back the full listing.
    p.search()->SetValue("");
    EXPECT_EQ(p.titles(), demo_titles);

    // Thumbnails already made stay through refills.
    ASSERT_TRUE(wait_until([&] { return p.image_of("Headlight") > 0; }));
    // Refilling reuses the thumbnails already in the image list and adds no new ones.
    const int images = parts_shown(*p.frame)->parts_images()->GetImageCount();
    p.search()->SetValue("head");
    EXPECT_GT(p.image_of("Headlight"), 0);
    EXPECT_EQ(parts_shown(*p.frame)->parts_images()->GetImageCount(), images);
}

TEST(PartsPage, ChoosingATemplateReachesTheConditionsPageWithItsCopy)
{
    parts_env p;
    p.frame->show_parts();
    // Activating a template with no variations opens it at once.
    p.activate("Fuel Tank");
    EXPECT_EQ(p.frame->current_session().chosen_part.value().title, "Fuel Tank");
    EXPECT_EQ(p.frame->current_session().chosen_part.value().image, "parts/fuel-tank.bmp");
    // Opening a part replaces the parts page, so the grid can no longer be found by name.
    EXPECT_EQ(p.list(), nullptr) << "the parts page is gone";
    EXPECT_NE(p.frame->page_in_view(), nullptr);
}

TEST(PartsPage, APlainClickOpensAPartAndCtrlOrShiftOnlySelect)
{
    parts_env p;
    p.frame->show_parts();
    // Sends a left-button press at the centre of the title's cell with the given modifiers, as a
    // real click would.
    auto press = [&](const std::string& title, bool ctrl, bool shift) {
        const wxRect cell = p.list()->GetItemRect(p.row_of(title));
        wxMouseEvent e(wxEVT_LEFT_DOWN);
        e.SetPosition(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
        e.SetControlDown(ctrl);
        e.SetShiftDown(shift);
        e.SetEventObject(p.list());
        p.list()->ProcessWindowEvent(e);
        pump_events();
    };
    // Ctrl and Shift presses change only the selection, so no part is chosen and the page stays.
    press("Muffler", true, false);
    press("Headlight", false, true);
    EXPECT_FALSE(p.frame->current_session().chosen_part);
    ASSERT_NE(p.list(), nullptr);
    EXPECT_EQ(selected_part_hashes(p.list()).size(), 2u);
    // A plain press on a row that is already selected still opens it.
    press("Muffler", false, false);
    EXPECT_EQ(p.frame->current_session().chosen_part.value().title, "Muffler");
}

TEST(PartsPage, TemplateWithVariationsOpensThemFirst)
{
    parts_env p;
    p.frame->show_parts();
    // The drill-down is shown instead of opening the part: the variations replace the listing and
    // their titles are kept in the session.
    p.activate("Front Brake Caliper");
    EXPECT_FALSE(p.frame->current_session().chosen_part);
    EXPECT_EQ(p.frame->current_session().variation_titles.size(), 2u);
    EXPECT_EQ(p.titles(), (std::vector<std::string>{"Front Brake Caliper Left", "Front Brake Caliper Right"}));

    p.activate("Front Brake Caliper Right");
    EXPECT_EQ(p.frame->current_session().chosen_part.value().title, "Front Brake Caliper Right");

    // With variations shown as parts of their own there is no drill-down.
    edit_session(*p.frame)->variation_titles.Clear();
    edit_session(*p.frame)->chosen_part.reset();
    write_registry_dword("Show", 219 | 0x200);
    p.frame->show_parts();
    // The variation is now a row of its own in the main listing.
    EXPECT_NE(p.row_of("Front Brake Caliper Left"), -1);
    p.activate("Front Brake Caliper");
    EXPECT_EQ(p.frame->current_session().chosen_part.value().title, "Front Brake Caliper");
}

TEST(PartsPage, WithoutTokenTheWindowClosesAndNothingElseRuns)
{
    parts_env p;
    p.frame->show_parts();
    // The token is removed only after the page is built, so the check happens when a part is
    // opened.
    write_registry_string("", "eBay Access Token");
    write_registry_dword("eBay Access Token Expires At", 0);
    // Records the page in view now, so the test can later check that it was not replaced.
    const testing_support::page_seen page(p.frame->page_in_view());
    // Item data holds the template's hash. open_part takes it as 32 bits.
    const std::uint32_t fuel_tank = static_cast<std::uint32_t>(p.list()->GetItemData(p.row_of("Fuel Tank")));
    dialog_answerer answers;
    testing_support::notice_recorder notices;
    // The weak reference becomes null once the frame is destroyed, which is how the closing is
    // observed.
    wxWeakRef<mainframe> window(p.frame);
    parts_shown(*p.frame)->open_part(fuel_tank);
    EXPECT_EQ(notices.texts(), std::vector<std::string>{"eBay token expired. Please log-in again."});
    // The token problem is reported as a notice, and no dialog comes up.
    EXPECT_TRUE(answers.messages.empty());
    EXPECT_FALSE(p.frame->current_session().chosen_part);
    EXPECT_TRUE(page.in_view(*p.frame)) << "no conditions page";
    EXPECT_TRUE(wait_until([&] { return !window; })) << "the window closes";
    // The window has destroyed itself, so the fixture must not destroy it again.
    p.frame = nullptr;
}

TEST(PartsPage, ClosingThePageWhileThumbnailsDownloadTouchesNoWindow)
{
    parts_env p;
    get_parts(false);   // the catalogue from the stand-in
    // The pictures come from a server that holds its replies until the page is gone.
    std::promise<void> page_gone;
    // A shared_future lets every handler thread wait on the same signal at once.
    std::shared_future<void> gone = page_gone.get_future().share();
    std::atomic<int> asked{0};
    testing_support::loopback_server pictures;
    standin::server& demo = p.env.standin.server();
    // Each request is counted and then held until the page is gone, then answered with the demo
    // server's bytes for the same file.
    pictures.http().Get(R"(/media/parts/(.+))", [&](const httplib::Request& req, httplib::Response& res) {
        ++asked;
        gone.wait();
        res.set_content(demo.read_data("media/parts/" + req.matches[1].str()), "image/bmp");
    });
    pictures.start();
    // Written after the catalogue is loaded, so only the picture downloads go to the holding
    // server.
    write_registry_string(wxString::FromUTF8(pictures.base_url()), "Server URL");

    p.frame->show_parts();
    // All four picture requests are held in flight before the page is deleted.
    ASSERT_TRUE(wait_until([&] { return asked == 4; }));
    // The page is deleted while every reply is still held, and the pump finishes the deletion.
    p.frame->delete_page_in_view();
    pump_events();
    // Releases every held reply at once, after the page is gone.
    page_gone.set_value();
    // Downloads that finish after the page has gone still write their files.
    EXPECT_TRUE(wait_until([] {
        for (const char* name : {"fuel-tank.bmp", "front-wheel.bmp", "brake-caliper.bmp", "headlight.bmp"})
            if (!std::filesystem::exists(platform::images_folder() + "/" + name))
                return false;
        return true;
    })) << "the picture files are still written";
    pump_events();
    // Stopped last, once the writes are done.
    pictures.stop();
}

TEST(PartsPage, MpnModeListsTheNamedPartsAndFindsTheVehicle)
{
    parts_env p;
    standin::server& server = p.env.standin.server();
    standin::scripted_reply found;
    // Four elements: only the two objects that carry a "part" name are listed. The object without
    // one and the bare number are skipped.
    found.body = R"([{"part": "Carburetor", "vehicle": "Dirtbike"}, {"part": "Oil Pump"}, {"bad": 1}, 7])";
    found.content_type = "application/json";
    server.script("GET", "/mpn2part/16100 MEN/A51/", found);
    standin::scripted_reply none;
    none.body = "[]";
    server.script("GET", "/mpn2part/NOTHING/", none);

    const wxString number = "16100 MEN/A51";
    // The names are looked up off the GUI thread and the finished result is handed to show_parts.
    p.frame->show_parts(p.frame->current_session(),
                       testing_support::off_gui_thread([&] { return mpn_part_names(number); }));
    ASSERT_EQ(server.received("/mpn2part/16100 MEN/A51/").size(), 1u);
    // The number is sent encoded: its space becomes %20 and its slash %2F, so it stays one path
    // segment.
    EXPECT_EQ(server.received("/mpn2part/16100 MEN/A51/")[0].target, "/mpn2part/16100%20MEN%2FA51/");
    EXPECT_EQ(p.titles(), (std::vector<std::string>{"Carburetor", "Oil Pump"}));
    // Listing a part from the MPN lookup also fetches that part's own MPN data.
    EXPECT_FALSE(server.received("/media/mpn/by-part/Carburetor.json").empty()) << "its MPN data is loaded";

    // Search words narrow the MPN's parts further.
    p.search()->SetValue("oil");
    EXPECT_EQ(p.titles(), (std::vector<std::string>{"Oil Pump"}));

    // A group button leaves MPN mode.
    p.press(p.button("Engine"));
    // Choosing a group drops the MPN list and filters the whole catalogue by that group.
    EXPECT_EQ(p.titles(), (std::vector<std::string>{"Carburetor", "Oil Pump", "Riding Jacket"}));
    p.press(p.button("ALL"));
    EXPECT_EQ(p.titles(), demo_titles);

    // A number without records lists every template.
    const wxString nothing = "NOTHING";
    // An empty answer falls back to the full listing instead of an empty grid.
    p.frame->show_parts(p.frame->current_session(),
                       testing_support::off_gui_thread([&] { return mpn_part_names(nothing); }));
    EXPECT_EQ(p.titles(), demo_titles);

    // Opening a part of an MPN search takes the make whose data holds the
    // number (as old number here) and forgets the model lines and year.
    edit_session(*p.frame)->choose_year_setting(2010);
    edit_session(*p.frame)->specifics["Manufacturer Part Number"] = "16100-MEN-A51";
    p.frame->show_parts(p.frame->current_session(),
                       testing_support::off_gui_thread([&] { return mpn_part_names(number); }));
    p.activate("Carburetor");
    // Opening waits on the MPN data, so the test polls until the conditions page is up.
    ASSERT_TRUE(wait_until([&] { return p.frame->kind() == page_kind::conditions; }));
    EXPECT_EQ(p.frame->current_session().chosen_part.value().title, "Carburetor");
    EXPECT_EQ(p.frame->current_session().vehicle.make, "honda");
    EXPECT_TRUE(p.frame->current_session().vehicle.ranges.empty());
    EXPECT_EQ(p.frame->chosen_range(), nullptr);
    // The default of -1 tells a missing value apart from the stored 0.
    EXPECT_EQ(read_registry_dword("Year", -1), 0);
    EXPECT_EQ(p.frame->current_session().year, 0);
}

TEST(PartsPage, APartWithoutMpnDataOpensWithoutAskingForIt)
{
    parts_env p;
    dialog_answerer answers;
    testing_support::notice_recorder notices;
    standin::server& server = p.env.standin.server();
    // With a part number in the specifics, opening a part looks up the maker's MPN parts list.
    edit_session(*p.frame)->specifics["Manufacturer Part Number"] = "16100-MEN-A51";
    p.frame->show_parts();
    p.activate("Front Wheel");
    ASSERT_TRUE(wait_until([&] { return p.frame->kind() == page_kind::conditions; }));
    pump_events();
    // The maker's list does not name the part: its data is not asked for,
    // and no "Failed to load MPN database for part" comes up.
    EXPECT_FALSE(server.received("/mpn/parts.json").empty());
    EXPECT_TRUE(server.received("/media/mpn/by-part/Front Wheel.json").empty());
    EXPECT_TRUE(server.received("/media/mpn/by-part/Front%20Wheel.json").empty());
    // No failure about MPN data shows up as a dialog or as a notice.
    for (const std::string& m : answers.messages)
        EXPECT_EQ(m.find("Failed to load MPN database"), std::string::npos) << m;
    for (const std::string& t : notices.texts())
        EXPECT_EQ(t.find("Failed to load MPN database"), std::string::npos) << t;
    EXPECT_EQ(p.frame->current_session().chosen_part.value().title, "Front Wheel");
}

TEST(PartsPage, HoverShowsTheTemplatesGroup)
{
    parts_env p;
    p.frame->show_parts();
    icon_grid* list = p.list();
    const wxRect cell = list->GetItemRect(p.row_of("Front Wheel"));
    wxMouseEvent motion(wxEVT_MOTION);
    // A point just inside the cell's top-left corner, so the hit test lands on that row.
    motion.SetPosition(cell.GetPosition() + wxPoint(5, 5));
    motion.SetEventObject(list);
    list->ProcessWindowEvent(motion);
    // The tooltip gives the template's group, not its title.
    EXPECT_EQ(list->GetToolTipText(), "Wheels");
}

TEST(PartsPage, HidingAndDeletingAGroup)
{
    parts_env p;
    {
        // Scoped so the reference to the catalogue is let go before the page is built.
        parts_ref parts = get_parts(false);
        part seat;
        seat.title = "Custom Seat";
        seat.keywords = "seat";
        // Two groups separated by a comma, so deleting one of them still leaves the other.
        seat.group = "Body,Seats";
        seat.builtin = false;
        parts->push_back(seat);
    }
    edit_session(*p.frame)->part_group = "Exhaust";
    p.frame->show_parts();
    EXPECT_TRUE(p.button("Exhaust")->is_chosen());

    // Called directly, as the group button's menu would call it.
    parts_shown(*p.frame)->on_hide_group("Exhaust");
    {
        parts_ref parts = get_parts(false);
        for (const part& t : *parts)
            EXPECT_EQ(t.hidden, t.group == "Exhaust" || t.title == "Timing Chain Kit") << t.title.utf8_string();
    }
    EXPECT_TRUE(p.frame->current_session().part_group.empty()) << "the chosen group went with its button";
    EXPECT_EQ(p.button("Exhaust"), nullptr);
    EXPECT_TRUE(p.button("ALL")->is_chosen());
    EXPECT_EQ(p.row_of("Muffler"), -1);
    // Saving is asynchronous, so the test waits until at least three requests to /parts.json have
    // been received.
    EXPECT_TRUE(wait_until([&] { return p.env.standin.server().received("/parts.json").size() >= 3; }))
        << "both templates are saved";

    // Deleting hides built-in templates of the group, while custom ones just lose it from their
    // list.
    parts_shown(*p.frame)->on_delete_group("Body");
    {
        parts_ref parts = get_parts(false);
        for (const part& t : *parts) {
            if (t.title == "Fuel Tank" || t.title == "Mirror") {
                EXPECT_TRUE(t.hidden) << "a built-in template is hidden";
            }
            if (t.title == "Custom Seat") {
                EXPECT_FALSE(t.hidden);
                EXPECT_EQ(t.group, "Seats") << "a custom template loses the group";
            }
        }
    }
    EXPECT_EQ(p.button("Body"), nullptr);
    // The custom template keeps the Seats group, so its button stays.
    EXPECT_NE(p.button("Seats"), nullptr);
    EXPECT_NE(p.row_of("Custom Seat"), -1);
    EXPECT_EQ(p.row_of("Fuel Tank"), -1);
}

// The server refuses the saves that hide a group: the page shows the group
// and its templates again, as the server holds them, and the seller is told.
TEST(PartsPage, AGroupHiddenThatTheServerRefusedIsShownAgain)
{
    parts_env p;
    testing_support::notice_recorder notices;
    // Every save is answered with status 413, so hiding the group cannot be stored.
    p.env.standin.server().script("POST", "/parts.json", {413, "too large", "text/plain", {}, 100});
    p.frame->show_parts();
    parts_shown(*p.frame)->on_hide_group("Exhaust");
    // The page hides the group at once, before the server has answered.
    EXPECT_EQ(p.row_of("Muffler"), -1);
    const auto none_hidden = [] {
        parts_ref parts = get_parts(false);
        return std::none_of(parts->begin(), parts->end(),
                            [](const part& t) { return t.hidden && t.group == "Exhaust"; });
    };
    // Waits until the catalogue no longer holds any hidden Exhaust template and the background
    // work has finished, so the page can be rebuilt from what the server keeps.
    ASSERT_TRUE(wait_until([&] { return none_hidden() && platform::background_work_idle(); }));
    pump_events();
    EXPECT_NE(p.row_of("Muffler"), -1);
    EXPECT_NE(p.button("Exhaust"), nullptr);
    // The notice comes from the failed save, so it is awaited rather than read at once.
    ASSERT_TRUE(notices.wait_for(1));
    EXPECT_EQ(notices.texts().at(0).rfind("Failed to save parts: the maker's server refused the request.", 0), 0u) << notices.texts().at(0);
}

TEST(PartsPage, SelectedPartHashes)
{
    parts_env p;
    p.frame->show_parts();
    icon_grid* list = p.list();
    // Rows 0 and 2 are selected in code, not by clicks.
    list->Select(0);
    list->Select(2);
    // Rows 0 and 2 give the hashes of vehicle_parts()[0] and [2] because nothing before row 2 is
    // left out of the listing.
    EXPECT_EQ(selected_part_hashes(list),
              (std::set<std::uint32_t>{parts_shown(*p.frame)->vehicle_parts()[0].hash(), parts_shown(*p.frame)->vehicle_parts()[2].hash()}));
}


namespace {

// A grid of 10 rows in a frame of its own, with the events it sends.
struct grid_env {
    // The frame is made in the member initializer, before the grid that is its child.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(800, 600));
    icon_grid* grid = new icon_grid(frame);
    // 64 by 64 images with no mask, room for one image to start with.
    wxImageList images{64, 64, false, 1};
    // Each record holds the kind of event and the row it was about.
    std::vector<std::pair<std::string, long>> events;

    grid_env()
    {
        // One blank bitmap at index 0, which every entry below uses.
        images.Add(wxBitmap(64, 64));
        // The list is a member of this struct, so the destructor takes it away from the grid
        // before the struct's members go.
        grid->SetImageList(&images);
        std::vector<icon_grid::entry> entries;
        for (int i = 0; i < 10; ++i)
            entries.push_back({wxString::Format("Part number %d with a long title to wrap", i), 0, 100u + i});
        grid->set_entries(std::move(entries));
        frame->Show();
        grid->SetSize(frame->GetClientSize());
        pump_events();
        // Bound after the first pump, so events from setting up and showing the frame are not
        // recorded.
        grid->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
            // plain_click() tells a selection made by a plain click apart from any other
            // selection.
            events.emplace_back(grid->plain_click() ? "clicked" : "selected", e.GetIndex());
        });
        grid->Bind(wxEVT_LIST_ITEM_DESELECTED,
                   [this](wxListEvent& e) { events.emplace_back("deselected", e.GetIndex()); });
        grid->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                   [this](wxListEvent& e) { events.emplace_back("activated", e.GetIndex()); });
    }
    ~grid_env()
    {
        grid->SetImageList(nullptr);
        frame->Destroy();
        pump_events();
    }

    // Sends the mouse event to the grid at the centre of the row's cell. Rows that are not laid
    // out fail the test first.
    void click(long row, wxEventType type = wxEVT_LEFT_DOWN, bool ctrl = false, bool shift = false)
    {
        const wxRect cell = grid->GetItemRect(row);
        ASSERT_FALSE(cell.IsEmpty()) << row;
        wxMouseEvent e(type);
        e.SetPosition(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
        e.SetControlDown(ctrl);
        e.SetShiftDown(shift);
        e.SetEventObject(grid);
        grid->ProcessWindowEvent(e);
    }
    // Sends a key-down with the code and modifiers straight to the grid.
    void key(int code, bool shift = false, bool ctrl = false)
    {
        wxKeyEvent e(wxEVT_KEY_DOWN);
        e.m_keyCode = code;
        e.SetShiftDown(shift);
        e.SetControlDown(ctrl);
        e.SetEventObject(grid);
        grid->ProcessWindowEvent(e);
    }
    // Selected rows in ascending order, found by walking GetNextSelected from -1 until it returns
    // -1.
    std::vector<long> selected() const
    {
        std::vector<long> rows;
        for (long r = grid->GetNextSelected(-1); r != -1; r = grid->GetNextSelected(r))
            rows.push_back(r);
        return rows;
    }
};

using rows = std::vector<long>;

}

TEST(IconGrid, ArrangesRowsInColumnsAndFindsThem)
{
    grid_env g;
    const int columns = g.grid->columns();
    // The column count is the client width divided by the cell width, rounded down.
    EXPECT_EQ(columns, g.grid->GetClientSize().GetWidth() / g.grid->cell_size().GetWidth());
    ASSERT_GE(columns, 2);
    // Cells touch with no gap: the next cell starts one pixel past the previous cell's right edge.
    EXPECT_EQ(g.grid->GetItemRect(1).x, g.grid->GetItemRect(0).GetRight() + 1);
    // Row `columns` is the first cell of the second line.
    EXPECT_EQ(g.grid->GetItemRect(columns).y, g.grid->GetItemRect(0).GetBottom() + 1);
    for (long row : {0L, 1L, long(columns), 9L}) {
        const wxRect cell = g.grid->GetItemRect(row);
        // The hit test is checked for the first and second cells, the start of the second line and
        // the last row.
        EXPECT_EQ(g.grid->HitTest(cell.GetPosition() + wxPoint(3, 3)), row);
    }
    // Past the last row: an empty cell or beyond the columns.
    const wxRect last = g.grid->GetItemRect(9);
    // A point to the right of the last row falls on an empty cell or beyond the columns, so no row
    // is found.
    EXPECT_EQ(g.grid->HitTest(wxPoint(last.GetRight() + 5, last.y + 3)), wxNOT_FOUND);
    EXPECT_EQ(g.grid->HitTest(wxPoint(3, last.GetBottom() + 40)), wxNOT_FOUND);
    EXPECT_EQ(g.grid->GetItemData(3), 103u);
    EXPECT_EQ(g.grid->GetItemText(3), "Part number 3 with a long title to wrap");
    // A row past the end gives an empty text, not an error.
    EXPECT_EQ(g.grid->GetItemText(99), "");
}

TEST(IconGrid, MouseSelection)
{
    grid_env g;
    g.click(2);
    EXPECT_EQ(g.selected(), (rows{2}));
    g.click(5, wxEVT_LEFT_DOWN, true);   // Ctrl adds
    EXPECT_EQ(g.selected(), (rows{2, 5}));
    g.click(2, wxEVT_LEFT_DOWN, true);   // Ctrl again removes
    EXPECT_EQ(g.selected(), (rows{5}));
    // The range starts at the last clicked row (2), even though a Ctrl click has just deselected
    // it. Only the clicked row sends a "selected" event.
    g.click(8, wxEVT_LEFT_DOWN, false, true);   // Shift: range from the last click
    EXPECT_EQ(g.selected(), (rows{2, 3, 4, 5, 6, 7, 8}));
    g.click(1);   // a plain click keeps only its row
    EXPECT_EQ(g.selected(), (rows{1}));
    // A double click activates without sending any selection events.
    g.click(4, wxEVT_LEFT_DCLICK);
    // Only the plain clicks are told as such.
    EXPECT_EQ(g.events, (std::vector<std::pair<std::string, long>>{{"clicked", 2},
                                                                   {"selected", 5},
                                                                   {"deselected", 2},
                                                                   {"selected", 8},
                                                                   {"clicked", 1},
                                                                   {"activated", 4}}));
    // After a double click, the last event was not a plain click.
    EXPECT_FALSE(g.grid->plain_click());
    // Right-click selects the row under it when it is not selected yet.
    g.events.clear();
    // Row 6 was not selected, so a right press selects only it, as a plain selection.
    g.click(6, wxEVT_RIGHT_DOWN);
    EXPECT_EQ(g.selected(), (rows{6}));
    EXPECT_EQ(g.events, (std::vector<std::pair<std::string, long>>{{"selected", 6}}));
}

TEST(IconGrid, Keyboard)
{
    grid_env g;
    const long columns = g.grid->columns();
    // With no row focused, the first arrow key focuses and selects row 0 without counting as a
    // click.
    g.key(WXK_RIGHT);   // nothing focused yet: the first row
    EXPECT_EQ(g.grid->GetFocusedItem(), 0);
    EXPECT_EQ(g.events.front().first, "selected") << "no click";
    g.key(WXK_RIGHT);
    g.key(WXK_DOWN);
    // Right moves to row 1, and Down moves one whole line to 1 + columns.
    EXPECT_EQ(g.grid->GetFocusedItem(), 1 + columns);
    EXPECT_EQ(g.selected(), (rows{1 + columns}));
    g.key(WXK_LEFT, true);   // Shift extends
    // Shift extends from the anchor. Left moves to `columns`, so both rows are selected.
    EXPECT_EQ(g.selected(), (rows{columns, 1 + columns}));
    g.key(WXK_END);
    // End without Shift selects only the last row.
    EXPECT_EQ(g.selected(), (rows{9}));
    // There is no row below the last one, so the focus stays on row 9.
    g.key(WXK_DOWN);   // no row below: stays
    EXPECT_EQ(g.grid->GetFocusedItem(), 9);
    g.key(WXK_HOME, true);
    // Shift+Home selects from row 0 through the anchor at row 9: all ten rows.
    EXPECT_EQ(g.selected().size(), 10u);
    g.key(WXK_SPACE, false, true);   // Ctrl+Space toggles the focused row
    EXPECT_FALSE(g.grid->IsSelected(0));
    g.events.clear();
    g.key(WXK_RETURN);
    // Return activates the focused row, which Home has moved to row 0.
    EXPECT_EQ(g.events, (std::vector<std::pair<std::string, long>>{{"activated", 0}}));
}

TEST(IconGrid, RefillForgetsSelectionAndImagesChangeInPlace)
{
    grid_env g;
    g.click(3);
    // Setting an image changes only that entry and does not rebuild the grid.
    g.grid->SetItemImage(3, 0);
    EXPECT_EQ(g.grid->GetItemImage(3), 0);
    // An image of -1 means the entry has no picture.
    g.grid->set_entries({{"only", -1, 7}});
    EXPECT_EQ(g.grid->GetItemCount(), 1);
    // A refill drops the selection and the focus.
    EXPECT_TRUE(g.selected().empty());
    EXPECT_EQ(g.grid->GetFocusedItem(), -1);
    EXPECT_EQ(g.grid->GetItemImage(0), -1);
    // Drawing is pumped so that an entry without a picture is painted at least once.
    pump_events();   // drawn without a picture
}
