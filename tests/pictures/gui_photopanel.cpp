// The photo list under a display: adding (and refusing the 25th), removing,
// thumbnails made off the GUI thread, pictures handed over from other
// threads, and a crop chosen in the crop dialog.
#include "pictures/photopanel.h"

#include "core/settings.h"
#include "pictures/cropgeometry.h"
#include "pictures/picturedialogs.h"
#include "pictures/pictureops.h"
#include "picturefiles.h"
#include "support/guitest.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using testing_support::wait_until;

namespace {

struct photo_page : ::testing::Test {
    testing_support::temp_home home;
    std::string folder = home.path() + "/photos";
    std::vector<std::pair<wxString, wxString>> messages;
    int changes = 0;
    wxFrame* frame = nullptr;
    photo_panel* panel = nullptr;

    photo_page()
    {
        std::filesystem::create_directories(folder);
        frame = new wxFrame(nullptr, wxID_ANY, "photos", wxDefaultPosition, wxSize(700, 600));
        photo_panel::hooks hooks;
        hooks.message = [this](const wxString& text, const wxString& caption) { messages.emplace_back(text, caption); };
        hooks.pictures_changed = [this](const std::vector<wxString>&) { ++changes; };
        panel = new photo_panel(frame, hooks);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        testing_support::pump_events();
    }
    ~photo_page() override
    {
        if (frame) {
            wait_until([this] { return !panel->busy(); });
            frame->Destroy();
            testing_support::pump_events();
        }
    }
    wxString picture(const std::string& name, int width = 300, int height = 200)
    {
        const std::string path = folder + "/" + name;
        picture_files::write_png(path, picture_files::quarters(width, height));
        return wxString::FromUTF8(path);
    }
    void settle() { ASSERT_TRUE(wait_until([this] { return !panel->busy(); }, 20000)); }
};

bool blank(const wxImage& thumbnail)
{
    for (int y = 0; y < thumbnail.GetHeight(); y += 5)
        for (int x = 0; x < thumbnail.GetWidth(); x += 5)
            if (thumbnail.GetRed(x, y) != 255 || thumbnail.GetGreen(x, y) != 255 || thumbnail.GetBlue(x, y) != 255)
                return false;
    return true;
}

}

TEST_F(photo_page, three_pictures_are_added_and_one_is_cropped_in_the_crop_dialog)
{
    const wxString a = picture("a.png"), b = picture("b.png"), c = picture("c.png");
    EXPECT_EQ(panel->add_pictures({a, b, c}), 3);
    EXPECT_EQ(panel->pictures(), (std::vector<wxString>{a, b, c}));
    EXPECT_EQ(panel->list()->GetItemCount(), 3);
    EXPECT_EQ(panel->selected(), (std::vector<int>{0, 1, 2}));   // earlier selections stay
    EXPECT_EQ(panel->focused(), 2);
    EXPECT_EQ(changes, 3);
    settle();
    for (int i = 0; i < 3; ++i) {
        const wxImage thumbnail = panel->thumbnail_of(i);
        ASSERT_EQ(thumbnail.GetSize(), wxSize(90, 60));
        EXPECT_EQ(thumbnail.GetRed(5, 5), 255);
        EXPECT_EQ(thumbnail.GetGreen(5, 5), 0);
    }
    EXPECT_TRUE(wait_until([this] { return panel->preview()->GetBitmap().IsOk(); }));

    // The crop dialog: fitted to the picture's proportions, the corner
    // dragged to the middle.
    cropdlg dialog(nullptr, b);
    dialog.Show();
    ASSERT_TRUE(wait_until([&] { return dialog.scaled_size().x > 0; }));
    testing_support::pump_events();
    const wxSize shown = dialog.scaled_size();
    const wxSize area = dialog.picture_panel()->GetClientSize();
    EXPECT_EQ(shown.x, width_at_height({300, 200}, area.y));
    EXPECT_NEAR(area.x, shown.x, 2) << "the dialog takes the picture's proportions";
    EXPECT_EQ(dialog.selection_rect(), wxRect(shown));
    EXPECT_EQ(dialog.get_crop_rect(), wxRect(0, 0, 300, 200));
    for (int step = 0; step <= 10; ++step)
        dialog.drag_to(wxPoint(shown.x - 1 - step * (shown.x / 2) / 10, shown.y - 1 - step * (shown.y / 2) / 10));
    const wxRect crop = dialog.get_crop_rect();
    EXPECT_EQ(crop.GetTopLeft(), wxPoint(0, 0));
    EXPECT_NEAR(crop.width, 150, 3);
    EXPECT_NEAR(crop.height, 100, 3);
    dialog.Hide();

    panel->crop_picture(1, crop);
    settle();
    const wxImage cropped = load_stored_picture(b);
    EXPECT_EQ(cropped.GetSize(), crop.GetSize());
    EXPECT_EQ(cropped.GetRed(crop.width - 1, crop.height - 1), 255);
    EXPECT_EQ(cropped.GetGreen(crop.width - 1, crop.height - 1), 0);
    // The edited item got a new thumbnail: all red now.
    EXPECT_EQ(panel->thumbnail_of(1).GetGreen(60, 40), 0);
    EXPECT_EQ(load_stored_picture(a).GetSize(), wxSize(300, 200));
    EXPECT_TRUE(messages.empty());
}

TEST_F(photo_page, the_25th_picture_is_refused_and_the_rest_of_a_batch_is_not_tried)
{
    const wxString a = picture("a.png", 30, 20);
    for (int i = 0; i < 23; ++i)
        ASSERT_TRUE(panel->add_picture(a));
    EXPECT_EQ(panel->add_pictures({a, a, a}), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, "eBay allows up to 24 pictures. Please delete a previous picture to take another");
    EXPECT_EQ(messages[0].second, "Message");
    EXPECT_FALSE(panel->add_picture(a));
    EXPECT_EQ(panel->pictures().size(), 24u);
    EXPECT_EQ(panel->list()->GetItemCount(), 24);
    settle();
}

TEST_F(photo_page, deleting_items_1_and_2_of_4_leaves_0_and_3)
{
    const std::vector<wxString> paths = {picture("0.png", 30, 20), picture("1.png", 30, 20), picture("2.png", 30, 20),
                                         picture("3.png", 30, 20)};
    panel->add_pictures(paths);
    for (int i = 0; i < 4; ++i)
        panel->select(i, i == 1 || i == 2);
    const int before = changes;
    panel->delete_selected();
    EXPECT_EQ(panel->pictures(), (std::vector<wxString>{paths[0], paths[3]}));
    EXPECT_EQ(panel->list()->GetItemCount(), 2);
    EXPECT_EQ(changes, before + 1);
    for (const auto& path : paths)
        EXPECT_TRUE(std::filesystem::exists(path.utf8_string()));   // files stay
    settle();
    // Late thumbnails of removed items went nowhere; the rest are right.
    EXPECT_FALSE(blank(panel->thumbnail_of(1)));
}

TEST_F(photo_page, pictures_from_other_threads_arrive_only_while_the_panel_lives)
{
    const wxString a = picture("a.png", 30, 20);
    std::thread([guard = panel->guard(), a] { photo_panel::add_picture_later(guard, a); }).join();
    EXPECT_TRUE(panel->pictures().empty());   // queued, not yet run
    ASSERT_TRUE(wait_until([this] { return panel->pictures().size() == 1; }));

    auto guard = panel->guard();
    panel->add_picture(a);   // thumbnail work still under way when the panel goes
    frame->Destroy();
    frame = nullptr;
    std::thread([guard, a] { photo_panel::add_picture_later(guard, a); }).join();
    testing_support::pump_events();
    EXPECT_FALSE(guard->alive);
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
}

TEST_F(photo_page, with_auto_crop_2_only_the_first_thumbnail_is_square)
{
    write_registry_dword("Auto Crop", 2);
    panel->add_pictures({picture("a.png"), picture("b.png")});
    settle();
    const wxImage first = panel->thumbnail_of(0), second = panel->thumbnail_of(1);
    EXPECT_EQ(first.GetGreen(58, 10), 255);    // 60 x 60 (green quarter), then white
    EXPECT_EQ(first.GetBlue(58, 10), 0);
    EXPECT_EQ(first.GetBlue(62, 10), 255);
    EXPECT_EQ(first.GetRed(62, 10), 255);
    EXPECT_EQ(second.GetBlue(85, 10), 0);      // 90 x 60 whole
    panel->cycle_auto_crop_mode();             // 2 -> 0: every thumbnail again
    EXPECT_EQ(auto_crop_mode(), 0);
    settle();
    EXPECT_EQ(panel->thumbnail_of(0).GetBlue(85, 10), 0);
}

TEST_F(photo_page, the_brightness_dialog_previews_the_adjusted_picture)
{
    const wxString a = picture("a.png");
    brightnessdlg dialog(nullptr, a);
    dialog.Show();
    ASSERT_TRUE(wait_until([&] { return dialog.scaled_size().x > 0; }));
    EXPECT_EQ(dialog.brightness, 100);
    EXPECT_EQ(dialog.contrast, 100);
    dialog.set_values(0, 250);
    EXPECT_EQ(dialog.brightness, 0);
    EXPECT_EQ(dialog.contrast, 200);
    dialog.Hide();
    panel->add_picture(a);
    panel->brighten_picture(0, dialog.brightness, dialog.contrast);
    settle();
    EXPECT_EQ(load_stored_picture(a).GetRed(5, 5), 0);
}
