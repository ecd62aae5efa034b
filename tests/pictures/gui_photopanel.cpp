// The photo list under a display: adding (and refusing the 25th), removing,
// thumbnails made off the GUI thread, pictures handed over from other
// threads, and a crop chosen in the crop dialog.
#include "pictures/photopanel.h"

#include "core/settings.h"
#include "pictures/copiesahead.h"
#include "pictures/cropgeometry.h"
#include "pictures/picturedialogs.h"
#include "pictures/pictureops.h"
#include "picturefiles.h"
#include "platform/background.h"
#include "platform/guithread.h"
#include "platform/knownfolders.h"
#include "support/deadline.h"
#include "support/gtkfilechooser.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/uiaction.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using testing_support::wait_until;

namespace {

struct photo_page : ::testing::Test {
    testing_support::temp_home home;
    std::string folder = platform::photos_folder();
    std::vector<std::pair<wxString, wxString>> messages;
    int changes = 0;
    wxFrame* frame = nullptr;
    photo_panel* panel = nullptr;
    // Stands in for the crop and brightness dialogs' modal loop.
    std::function<int(wxDialog&)> modal;

    photo_page()
    {
        std::filesystem::create_directories(folder);
        frame = new wxFrame(nullptr, wxID_ANY, "photos", wxDefaultPosition, wxSize(700, 600));
        photo_panel::hooks hooks;
        hooks.message = [this](const wxString& text, const wxString& caption) { messages.emplace_back(text, caption); };
        hooks.pictures_changed = [this](const std::vector<wxString>&) { ++changes; };
        hooks.show_modal = [this](wxDialog& dialog) { return modal ? modal(dialog) : int(wxID_CANCEL); };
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
            if (panel)
                wait_until([this] { return !panel->busy(); });
            frame->Destroy();
            testing_support::pump_events();
        }
    }
    wxString picture(const std::string& name, int width = 300, int height = 200)
    {
        return picture_in(folder, name, width, height);
    }
    wxString picture_in(const std::string& where, const std::string& name, int width = 300, int height = 200)
    {
        std::filesystem::create_directories(where);
        const std::string path = where + "/" + name;
        picture_files::write_png(path, picture_files::quarters(width, height));
        return wxString::FromUTF8(path);
    }
    void settle() { ASSERT_TRUE(wait_until([this] { return !panel->busy(); })); }
};

std::string file_bytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
    EXPECT_EQ(panel->selected(), (std::vector<int>{2}));   // the last added alone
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

// After adding, the last picture added is the one selected (the one the
// preview shows), whether the seller chose several files at once, one after
// another, or the camera's picture came while others were selected: an edit
// right after adding changes it alone.
TEST_F(photo_page, after_adding_the_last_picture_alone_is_selected_and_an_edit_changes_only_it)
{
    std::vector<wxString> six;
    for (int i = 0; i < 6; ++i)
        six.push_back(picture("p" + std::to_string(i) + ".png"));
    const wxString one_more = picture("late.png");
    struct step {
        const char* how;
        std::function<void()> add;
        std::vector<int> selected;
    } steps[] = {
        {"six files at once", [&] { panel->add_pictures(six); }, {5}},
        {"one more while two were selected", [&] {
             panel->select(1, true);
             panel->select(2, true);
             panel->picture_adder()(one_more);
         }, {6}},
    };
    for (auto& s : steps) {
        s.add();
        ASSERT_TRUE(wait_until([&] { return panel->pictures().size() == size_t(s.selected.back() + 1); })) << s.how;
        settle();
        EXPECT_EQ(panel->selected(), s.selected) << s.how;
        EXPECT_EQ(panel->focused(), s.selected.back()) << s.how;
    }
    panel->rotate_selected(true);
    settle();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(load_stored_picture(six[i]).GetSize(), wxSize(300, 200)) << i;
    EXPECT_EQ(load_stored_picture(one_more).GetSize(), wxSize(200, 300));
    EXPECT_TRUE(messages.empty());
}

TEST_F(photo_page, the_25th_picture_is_refused_and_the_rest_of_a_batch_is_not_tried)
{
    for (int i = 0; i < 23; ++i)
        ASSERT_TRUE(panel->add_picture(picture("a" + std::to_string(i) + ".png", 30, 20)));
    const wxString a = picture("a.png", 30, 20);
    EXPECT_EQ(panel->add_pictures({a, picture("b.png", 30, 20), picture("c.png", 30, 20)}), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, "eBay allows up to 24 pictures. Please delete a previous picture to take another");
    EXPECT_EQ(messages[0].second, "Message");
    EXPECT_FALSE(panel->add_picture(picture("d.png", 30, 20)));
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
    auto add = panel->picture_adder();
    std::thread([add, a] { add(a); }).join();
    EXPECT_TRUE(panel->pictures().empty());   // queued, not yet run
    ASSERT_TRUE(wait_until([this] { return panel->pictures().size() == 1; }));

    panel->add_picture(picture("b.png", 30, 20));   // thumbnail work still under way when the panel goes
    std::thread([add, a] { add(a); }).join();       // queued before the panel goes, run after
    delete frame;
    frame = nullptr;
    std::thread([add, a] { add(a); }).join();
    testing_support::pump_events();
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
}

// A phone or camera picture handed over while the listing is prepared from
// the held pictures, or once the panel went with its listing: it is not
// added (it would show without being listed), and the seller is told that
// it waits for the next listing.
TEST_F(photo_page, a_picture_handed_over_while_held_or_after_the_hand_over_is_told_not_listed)
{
    testing_support::notice_recorder notices;
    const wxString kept = picture("kept.png", 30, 20);
    panel->add_picture(kept);
    settle();
    const wxString late = picture("late.png", 30, 20);
    auto add = panel->picture_adder();
    const std::string told = ("The picture " + late +
                              " came in while the listing was being prepared and is not part of it. It stays in "
                              "its folder: add it to the next listing.")
                                 .utf8_string();

    panel->hold_pictures(true);
    std::thread([add, late] { add(late); }).join();
    ASSERT_TRUE(wait_until([this] { return !messages.empty(); }));
    EXPECT_EQ(messages.back().first.utf8_string(), told);
    EXPECT_EQ(panel->pictures(), std::vector<wxString>{kept});
    EXPECT_EQ(panel->list()->GetItemCount(), 1);
    panel->hold_pictures(false);

    delete frame;   // the listing went to its upload
    frame = nullptr;
    panel = nullptr;
    std::thread([add, late] { add(late); }).join();
    ASSERT_TRUE(wait_until([&] { return !notices.texts().empty(); }));
    EXPECT_EQ(notices.texts().back(), told);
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

TEST_F(photo_page, pictures_that_do_not_decode_or_are_too_large_are_taken_off_with_a_message)
{
    const std::string whole = picture_files::jpeg_bytes(picture_files::quarters(600, 400));
    struct { const char* name; std::string bytes; const char* message; } refused[] = {
        {"cut.jpg", whole.substr(0, whole.size() / 2),
         "The picture cut.jpg was not added: it is damaged or incomplete (cut short)."},
        {"huge.png", picture_files::png_header_only(60000, 60000),
         "The picture huge.png was not added: it has more than 100 megapixels."},
        {"text.jpg", "not a picture at all", "The picture text.jpg was not added: it cannot be read as a picture."},
    };
    const wxString good = picture("good.png");
    panel->add_picture(good);
    for (const auto& r : refused) {
        picture_files::write(folder + "/" + r.name, r.bytes);
        EXPECT_TRUE(panel->add_picture(wxString::FromUTF8(folder + "/" + r.name))) << r.name;
    }
    settle();
    EXPECT_EQ(panel->pictures(), std::vector<wxString>{good});
    EXPECT_EQ(panel->list()->GetItemCount(), 1);
    ASSERT_EQ(messages.size(), std::size(refused));
    for (size_t i = 0; i < messages.size(); ++i)
        EXPECT_EQ(messages[i].first.utf8_string(), refused[i].message);
    EXPECT_FALSE(blank(panel->thumbnail_of(0)));
    // Files from a camera or a phone stay in the photos folder.
    EXPECT_TRUE(std::filesystem::exists(folder + "/cut.jpg"));
}

// Pictures a camera or a phone sends in a burst that cannot be added (past
// the limit of 24, while the listing is prepared from the held pictures, or
// once the panel went with its listing) are told once a burst, and a burst
// after the pictures got through again (one added, the pictures let go) is
// told anew.
TEST_F(photo_page, pictures_arriving_in_a_burst_that_cannot_be_added_are_told_once)
{
    testing_support::notice_recorder notices;
    auto add = panel->picture_adder();
    int sent = 0;
    // Hands `count` new pictures over from another thread and waits until
    // the GUI thread has taken them all; the first one's path.
    const auto burst = [&](int count) {
        std::vector<wxString> arriving;
        for (int i = 0; i < count; ++i)
            arriving.push_back(picture("sent" + std::to_string(sent++) + ".png", 30, 20));
        auto taken = std::make_shared<std::atomic<bool>>(false);
        std::thread([&] {
            for (const wxString& path : arriving)
                add(path);
            platform::post_to_gui_thread([taken] { *taken = true; });
        }).join();
        EXPECT_TRUE(wait_until([&] { return taken->load(); }));
        return arriving.front();
    };
    const std::string full = "eBay allows up to 24 pictures. Please delete a previous picture to take another";
    const auto not_listed = [](const wxString& path) {
        return ("The picture " + path +
                " came in while the listing was being prepared and is not part of it. It stays in its folder: "
                "add it to the next listing.")
            .utf8_string();
    };
    const auto told = [&] {
        std::vector<std::string> texts;
        for (const auto& m : messages)
            texts.push_back(m.first.utf8_string());
        return texts;
    };

    panel->hold_pictures(true);
    const wxString held = burst(3);
    EXPECT_EQ(told(), std::vector<std::string>{not_listed(held)});
    panel->hold_pictures(false);
    panel->hold_pictures(true);
    const wxString held_again = burst(2);
    EXPECT_EQ(told(), (std::vector<std::string>{not_listed(held), not_listed(held_again)})) << "let go in between";
    panel->hold_pictures(false);
    messages.clear();

    burst(24);
    settle();
    ASSERT_EQ(panel->pictures().size(), 24u);
    burst(3);
    EXPECT_EQ(told(), std::vector<std::string>{full});
    for (int i = 0; i < 24; ++i)
        panel->select(i, i == 0);
    panel->delete_selected();
    burst(3);
    EXPECT_EQ(panel->pictures().size(), 24u);
    EXPECT_EQ(told(), (std::vector<std::string>{full, full})) << "one got through in between";
    settle();
    messages.clear();

    delete frame;   // the listing went to its upload
    frame = nullptr;
    panel = nullptr;
    const wxString late = burst(3);
    EXPECT_EQ(notices.texts(), std::vector<std::string>{not_listed(late)});
    EXPECT_TRUE(messages.empty());
}

// Files of the seller's own folders that cannot be copied into the photos
// folder (here: folders named like pictures) are taken off the list; the
// failure every one of a burst meets alike is said once, and again once a
// copy got through.
TEST_F(photo_page, a_copy_failure_is_said_once_a_burst)
{
    const std::string elsewhere = home.path() + "/elsewhere";
    auto unreadable = [&](const std::string& name) {
        std::filesystem::create_directories(elsewhere + "/" + name);
        return wxString::FromUTF8(elsewhere + "/" + name);
    };
    panel->add_pictures({unreadable("a.jpg"), unreadable("b.jpg"), unreadable("c.jpg")});
    settle();
    EXPECT_TRUE(panel->pictures().empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first.rfind("The picture " + elsewhere + "/a.jpg could not be copied into the photos folder: ", 0), 0u)
        << messages[0].first;

    const wxString good = picture_in(elsewhere, "good.png");
    panel->add_picture(good);
    settle();
    EXPECT_EQ(panel->pictures().size(), 1u);
    panel->add_picture(unreadable("d.jpg"));
    panel->add_picture(unreadable("e.jpg"));
    settle();
    EXPECT_EQ(panel->pictures().size(), 1u);
    ASSERT_EQ(messages.size(), 2u) << "told again after a copy got through";
    EXPECT_EQ(messages[1].first.rfind("The picture " + elsewhere + "/d.jpg could not be copied", 0), 0u);
}

// An edit of several pictures that fails for each is said once, when the
// last is done: the first failure and how many more.
TEST_F(photo_page, an_edit_of_several_pictures_that_fails_is_said_once)
{
    const wxString pictures[] = {picture("a.png"), picture("b.png"), picture("c.png")};
    for (const wxString& p : pictures)
        panel->add_picture(p);
    settle();
    for (int i = 0; i < 3; ++i)
        panel->select(i, true);
    for (const wxString& p : pictures)
        picture_files::write(p.utf8_string(), "no longer a picture");
    panel->rotate_selected(true);
    settle();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first.rfind("Cannot read " + pictures[0] + ": it cannot be read as a picture.", 0), 0u)
        << messages[0].first;
    EXPECT_NE(messages[0].first.find("\n2 other pictures were not changed either."), wxString::npos)
        << messages[0].first;
}

// A camera's or phone's picture cut short, rotated before the check that
// refuses it has answered: the check says so once, and the rotation never
// writes the grey-filled picture over the file.
TEST_F(photo_page, an_edit_queued_before_the_check_never_rewrites_a_picture_cut_short)
{
    const std::string whole = picture_files::jpeg_bytes(picture_files::quarters(600, 400));
    const std::string cut = whole.substr(0, whole.size() * 6 / 10);
    const std::string path = folder + "/cut.jpg";
    picture_files::write(path, cut);
    ASSERT_TRUE(panel->add_picture(wxString::FromUTF8(path)));
    panel->rotate_selected(true);
    panel->auto_brighten_selected();
    settle();
    EXPECT_TRUE(panel->pictures().empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first.utf8_string(),
              "The picture cut.jpg was not added: it is damaged or incomplete (cut short).");
    EXPECT_EQ(picture_files::read(path), cut);
}

// The last picture added is refused by the check (cut short): the one added
// before it is selected instead, so that a Rotate next turns that one alone,
// not every picture.
TEST_F(photo_page, when_the_last_picture_added_is_refused_the_one_before_it_is_selected)
{
    const wxString a = picture("a.png");
    const wxString b = picture("b.png");
    const std::string whole = picture_files::jpeg_bytes(picture_files::quarters(600, 400));
    const std::string cut = folder + "/cut.jpg";
    picture_files::write(cut, whole.substr(0, whole.size() / 2));
    EXPECT_EQ(panel->add_pictures({a, b, wxString::FromUTF8(cut)}), 3);
    ASSERT_TRUE(wait_until([&] { return panel->pictures().size() == 2; }));
    settle();
    EXPECT_EQ(panel->selected(), (std::vector<int>{1}));
    EXPECT_EQ(panel->focused(), 1);
    panel->rotate_selected(true);
    settle();
    EXPECT_EQ(load_stored_picture(a).GetSize(), wxSize(300, 200));
    EXPECT_EQ(load_stored_picture(b).GetSize(), wxSize(200, 300));
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(photo_page, a_file_from_outside_is_copied_in_and_edits_never_touch_the_original)
{
    const std::string elsewhere = home.path() + "/My own pictures";
    const wxString original = picture_in(elsewhere, "door.png");
    const std::string before = picture_files::read(original.utf8_string());
    ASSERT_TRUE(panel->add_picture(original));
    ASSERT_EQ(panel->pictures().size(), 1u);
    const wxString copy = panel->pictures()[0];
    EXPECT_EQ(std::filesystem::path(copy.utf8_string()).parent_path(), std::filesystem::path(folder));
    // The same file again, as itself or as its copy, is in the list once.
    EXPECT_TRUE(panel->add_picture(original));
    EXPECT_TRUE(panel->add_picture(copy));
    EXPECT_EQ(panel->add_pictures({original, picture("other.png")}), 1);
    EXPECT_EQ(panel->pictures().size(), 2u);

    panel->focus(0);
    panel->rotate_selected(true);
    settle();
    EXPECT_EQ(picture_files::read(original.utf8_string()), before) << "the seller's file is as it was";
    EXPECT_EQ(load_stored_picture(copy).GetSize(), wxSize(200, 300));
    EXPECT_TRUE(messages.empty());
}

TEST_F(photo_page, edits_queued_when_the_panel_goes_are_all_carried_out)
{
    std::vector<wxString> paths;
    for (int i = 0; i < 8; ++i)
        paths.push_back(picture("big" + std::to_string(i) + ".png", 1200, 800));
    panel->add_pictures(paths);
    settle();
    for (int i = 0; i < 8; ++i)
        panel->select(i, true);
    panel->rotate_selected(true);
    frame->Destroy();
    frame = nullptr;
    testing_support::pump_events();
    picture_worker::wait_for_finishing();   // the panel went without waiting for them
    for (const auto& path : paths)
        EXPECT_EQ(load_stored_picture(path).GetSize(), wxSize(800, 1200)) << path;
}

TEST_F(photo_page, the_crop_and_brightness_dialogs_show_the_picture_as_queued_edits_leave_it)
{
    const wxString big = picture("big.png", 3000, 2000);
    panel->add_picture(big);
    settle();
    std::vector<wxSize> shown;
    modal = [&](wxDialog& dialog) {
        auto& opened = static_cast<picture_dialog&>(dialog);
        EXPECT_TRUE(wait_until([&] { return opened.picture_loaded(); }));
        shown.push_back(opened.picture_size());
        return int(wxID_CANCEL);
    };
    panel->focus(0);
    panel->rotate_selected(true);
    panel->crop_focused();
    ASSERT_TRUE(wait_until([&] { return shown.size() == 1; }));
    EXPECT_EQ(shown[0], wxSize(2000, 3000));
    panel->rotate_selected(true);
    panel->brighten_focused();
    ASSERT_TRUE(wait_until([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown[1], wxSize(3000, 2000));
    settle();
}

// A dialog's OK counts only while its panel lives and is not held: a panel
// that went while the dialog was open (its page was replaced) is not used,
// and a held one (the listing is being prepared from it) keeps its pictures.
TEST_F(photo_page, a_dialog_answered_after_the_panel_went_or_was_held_changes_nothing)
{
    enum class dialog_kind { crop, brightness, add };
    enum class meanwhile { panel_goes, panel_held };
    for (const dialog_kind kind : {dialog_kind::crop, dialog_kind::brightness, dialog_kind::add}) {
        for (const meanwhile what : {meanwhile::panel_goes, meanwhile::panel_held}) {
            SCOPED_TRACE(testing::Message() << "dialog " << int(kind) << ", " << int(what));
            if (!panel) {
                photo_panel::hooks hooks;
                hooks.show_modal = [this](wxDialog& dialog) { return modal ? modal(dialog) : int(wxID_CANCEL); };
                panel = new photo_panel(frame, hooks);
            }
            const wxString shot = picture("shot.png", 300, 200);
            panel->add_picture(shot);
            settle();
            const std::string before = file_bytes(shot);
            int opened = 0;
            modal = [&](wxDialog& dialog) {
                ++opened;
                // An answer that would change the picture.
                if (auto* crop = dynamic_cast<cropdlg*>(&dialog)) {
                    crop->Show();
                    EXPECT_TRUE(wait_until([&] { return crop->scaled_size().x > 0; }));
                    testing_support::pump_events();
                    const wxSize shown = crop->scaled_size();
                    for (int step = 0; step <= 10; ++step)
                        crop->drag_to(wxPoint(shown.x - 1 - step * (shown.x / 2) / 10,
                                              shown.y - 1 - step * (shown.y / 2) / 10));
                    crop->Hide();
                }
                if (auto* brightness = dynamic_cast<brightnessdlg*>(&dialog))
                    brightness->brightness = 160;
                if (auto* files = dynamic_cast<wxFileDialog*>(&dialog)) {
                    EXPECT_FALSE(files->GetParent() && panel->IsDescendant(files->GetParent()))
                        << "the file dialog goes with the panel";
                }
                if (what == meanwhile::panel_goes) {
                    panel->Destroy();   // a page replaced while the dialog is open
                    panel = nullptr;
                } else {
                    panel->hold_pictures(true);
                }
                return int(wxID_OK);
            };
            if (kind == dialog_kind::add) {
                panel->on_add_pictures();
            } else {
                panel->focus(0);
                if (kind == dialog_kind::crop)
                    panel->crop_focused();
                else
                    panel->brighten_focused();
            }
            ASSERT_TRUE(wait_until([&] { return opened == 1; }));
            testing_support::pump_events();
            picture_worker::wait_for_finishing();
            EXPECT_EQ(file_bytes(shot), before) << "the picture was edited";
            if (panel) {
                settle();
                EXPECT_EQ(panel->pictures(), std::vector<wxString>{shot});
                panel->hold_pictures(false);
                panel->Destroy();
                panel = nullptr;
            }
            modal = nullptr;
            std::filesystem::remove(shot.utf8_string());
        }
    }
}

TEST_F(photo_page, an_upright_photo_shows_upright_in_the_dialogs_and_stays_upright_when_brightened)
{
    // Stored 300 x 200 with orientation 6: upright it is 200 x 300, the red
    // quarter at its top right.
    const std::string path = folder + "/portrait.jpg";
    picture_files::write(path, picture_files::jpeg_with_orientation(picture_files::quarters(300, 200), 6));
    panel->add_picture(wxString::FromUTF8(path));
    settle();
    wxSize shown;
    modal = [&](wxDialog& dialog) {
        auto& opened = static_cast<picture_dialog&>(dialog);
        EXPECT_TRUE(wait_until([&] { return opened.picture_loaded(); }));
        shown = opened.picture_size();
        auto& brightness = static_cast<brightnessdlg&>(dialog);
        brightness.set_values(110, 100);
        return int(wxID_OK);
    };
    panel->focus(0);
    panel->brighten_focused();
    settle();
    EXPECT_EQ(shown, wxSize(200, 300));
    const wxImage saved = load_picture(wxString::FromUTF8(path));
    ASSERT_EQ(saved.GetSize(), wxSize(200, 300));
    EXPECT_EQ(picture_files::quarter_at(saved, 150, 50), 0) << "red at the top right, as the seller saw it";
    EXPECT_EQ(exif_orientation(wxString::FromUTF8(path)), 0);
}

TEST_F(photo_page, the_grid_shows_the_pictures_in_the_listings_order)
{
    std::vector<wxString> paths;
    for (int i = 0; i < 12; ++i)
        paths.push_back(picture("p" + std::to_string(i) + ".png", 30, 20));
    panel->add_pictures(paths);
    settle();
    testing_support::pump_events();
    // Reading order: left to right, then the next row; the second picture
    // beside the first.
    wxPoint first, second;
    ASSERT_TRUE(panel->list()->GetItemPosition(0, first));
    ASSERT_TRUE(panel->list()->GetItemPosition(1, second));
    EXPECT_EQ(second.y, first.y);
    EXPECT_GT(second.x, first.x);
    for (int i = 1; i < 12; ++i) {
        wxPoint before, now;
        ASSERT_TRUE(panel->list()->GetItemPosition(i - 1, before));
        ASSERT_TRUE(panel->list()->GetItemPosition(i, now));
        EXPECT_TRUE(now.y > before.y || (now.y == before.y && now.x > before.x))
            << i << ": " << now.x << "," << now.y << " after " << before.x << "," << before.y;
    }
}

TEST_F(photo_page, every_button_says_what_it_does)
{
    int buttons = 0;
    for (wxWindow* child : panel->GetChildren()) {
        if (!dynamic_cast<wxBitmapButton*>(child))
            continue;
        ++buttons;
        EXPECT_FALSE(child->GetToolTipText().empty());
    }
    EXPECT_EQ(buttons, 8);   // without the camera and phone hooks
}

// The dialogs open before their picture is decoded (off the GUI thread, at
// the screen's size) and fill once it is; one closed before then is left
// alone.
TEST_F(photo_page, the_picture_dialogs_open_at_once_and_fill_when_the_picture_is_decoded)
{
    const wxString big = picture("wide.png", 4000, 1000);
    {
        cropdlg closed(nullptr, big);
        EXPECT_FALSE(closed.picture_loaded());
    }
    cropdlg dialog(nullptr, big);
    EXPECT_FALSE(dialog.picture_loaded());
    EXPECT_EQ(dialog.scaled_size(), wxSize(0, 0));
    dialog.Show();
    ASSERT_TRUE(wait_until([&] { return dialog.scaled_size().x > 0; }));
    EXPECT_TRUE(dialog.picture_loaded());
    EXPECT_EQ(dialog.picture_size(), wxSize(4000, 1000));
    // The selection covers the whole picture, in its own pixels.
    EXPECT_EQ(dialog.get_crop_rect(), wxRect(0, 0, 4000, 1000));
    dialog.Hide();
    platform::wait_for_background_work();
    testing_support::pump_events();
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
}

// A panorama too wide for the screen at the dialog's height: the dialog
// takes the work area's width and a lower panel, and stays inside the work
// area with OK and Cancel; the picture keeps its proportions.
TEST_F(photo_page, a_panorama_keeps_the_crop_dialog_and_its_buttons_inside_the_work_area)
{
    const wxString wide = picture("panorama.png", 8000, 500);
    for (const wxPoint at : {wxPoint(0, 0), wxPoint(600, 300)}) {
        SCOPED_TRACE(at.x);
        cropdlg dialog(nullptr, wide);
        dialog.Move(at);
        dialog.Show();
        ASSERT_TRUE(wait_until([&] { return dialog.scaled_size().x > 0; }));
        testing_support::pump_events();
        const wxRect area = wxDisplay(0u).GetClientArea();
        const wxRect frame = dialog.GetScreenRect();
        EXPECT_TRUE(area.Contains(frame)) << "dialog " << frame.x << "," << frame.y << " " << frame.width << "x"
                                          << frame.height;
        for (const int id : {wxID_OK, wxID_CANCEL}) {
            wxWindow* button = dialog.FindWindow(id);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(frame.Contains(button->GetScreenRect())) << id;
        }
        const wxSize shown = dialog.scaled_size();
        EXPECT_LE(shown.x, dialog.picture_panel()->GetClientSize().x + 1);
        EXPECT_NEAR(double(shown.x) / shown.y, 16.0, 0.5);
        EXPECT_EQ(dialog.get_crop_rect(), wxRect(0, 0, 8000, 500));
        dialog.Hide();
    }
}

TEST_F(photo_page, crop_ok_waits_for_the_picture_and_then_crops_what_was_drawn)
{
    const wxString path = picture("door.png", 3000, 2000);
    panel->add_picture(path);
    settle();
    bool ok_before_the_picture = true;
    modal = [&](wxDialog& dialog) {
        auto& crop = static_cast<cropdlg&>(dialog);
        wxWindow* ok = dialog.FindWindow(wxID_OK);
        EXPECT_NE(ok, nullptr);
        if (!ok)
            return int(wxID_CANCEL);
        ok_before_the_picture = !crop.picture_loaded() && ok->IsEnabled();
        dialog.Show();
        EXPECT_TRUE(wait_until([&] { return ok->IsEnabled(); }));
        // The bottom-right corner dragged to the middle.
        const wxSize shown = crop.scaled_size();
        crop.drag_to(wxPoint(shown.x - 1, shown.y - 1));
        crop.drag_to(wxPoint(shown.x / 2, shown.y / 2));
        dialog.Hide();
        return int(wxID_OK);
    };
    panel->focus(0);
    panel->crop_focused();
    ASSERT_TRUE(wait_until([&] { return !panel->busy(); }));
    settle();
    EXPECT_FALSE(ok_before_the_picture);
    EXPECT_TRUE(messages.empty());
    const wxSize cropped = load_stored_picture(path).GetSize();
    EXPECT_NEAR(cropped.x, 1500, 30);
    EXPECT_NEAR(cropped.y, 1000, 30);
}

TEST_F(photo_page, a_picture_over_100_megapixels_is_refused_once_and_an_edit_queued_before_changes_nothing)
{
    // A real picture of 10,001 x 10,001: rotating it would decode it (and
    // rewrite the file) were the header not checked first.
    const std::string huge = folder + "/huge.png";
    picture_files::write_large_black_png(huge, 10'001, 10'001);
    const std::string before = picture_files::read(huge);
    ASSERT_TRUE(panel->add_picture(wxString::FromUTF8(huge)));
    panel->rotate_selected(true);
    panel->auto_brighten_selected();
    settle();
    EXPECT_TRUE(panel->pictures().empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].first.Find("more than 100 megapixels"), wxNOT_FOUND) << messages[0].first;
    EXPECT_EQ(picture_files::read(huge), before);
}

TEST_F(photo_page, a_file_from_outside_is_copied_in_once_across_back_and_next)
{
    const wxString original = picture_in(home.path() + "/My own pictures", "door.png");
    ASSERT_TRUE(panel->add_picture(original));
    settle();
    // Back hands the pictures on, Next shows them again; the seller adds the
    // same file once more.
    const std::vector<wxString> pictures = panel->pictures();
    panel->reload(pictures, panel->picture_sources());
    settle();
    EXPECT_TRUE(panel->add_picture(original));
    settle();
    EXPECT_EQ(panel->pictures(), pictures);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"door.png"});
    EXPECT_TRUE(messages.empty());
}

// "Add pictures" in GTK's own file chooser, by keys from the keyboard (X
// test events through the display server): Home, Shift+Down twice and
// Enter in the file list add every selected file, and the dialog opens again
// in the folder they came from.
TEST_F(photo_page, the_file_dialog_adds_every_selected_file_and_opens_again_in_their_folder)
{
    using testing_support::gtk_file_chooser;
    const std::string card = home.path() + "/card";
    const std::vector<wxString> files{picture_in(card, "a.png"), picture_in(card, "b.png"), picture_in(card, "c.png")};
    std::string started_in;
    size_t selected_by_keys = 0;
    modal = [](wxDialog& dialog) { return dialog.ShowModal(); };   // GTK's real chooser
    {
        wxUIActionSimulator keyboard;
        enum class step { open, loading, focusing, first_row, extending, entered } at = step::open;
        const auto deadline = std::chrono::steady_clock::now() + testing_support::fault_deadline;
        testing_support::file_dialog_driver driver([&](gtk_file_chooser& chooser) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the chooser stood at step " << int(at) << " with " << chooser.selected().size()
                              << " files selected";
                chooser.respond(gtk_file_chooser::cancel);
                return true;
            }
            switch (at) {
            case step::open:
                started_in = chooser.folder();
                chooser.set_folder(card);
                at = step::loading;
                break;
            case step::loading:
                if (chooser.folder() == card && chooser.file_rows() == int(files.size())) {
                    chooser.take_input_focus();
                    at = step::focusing;
                }
                break;
            case step::focusing:
                if (chooser.file_list_takes_keys()) {
                    keyboard.Char(WXK_HOME);
                    at = step::first_row;
                }
                break;
            case step::first_row:
                if (chooser.selected().size() == 1) {
                    keyboard.Char(WXK_DOWN, wxMOD_SHIFT);
                    keyboard.Char(WXK_DOWN, wxMOD_SHIFT);
                    at = step::extending;
                }
                break;
            case step::extending:
                selected_by_keys = chooser.selected().size();
                if (selected_by_keys == files.size()) {
                    keyboard.Char(WXK_RETURN);
                    at = step::entered;
                }
                break;
            case step::entered:
                break;   // Enter ends the dialog
            }
            return false;
        });
        panel->on_add_pictures();
        EXPECT_GE(driver.shown, 1);
    }
    EXPECT_NE(started_in, card);
    ASSERT_EQ(selected_by_keys, files.size()) << "Shift+Down did not extend the selection";
    settle();
    EXPECT_EQ(panel->pictures().size(), files.size());

    // Again: the dialog starts where the pictures came from.
    testing_support::file_dialog_driver again([&](gtk_file_chooser& chooser) {
        started_in = chooser.folder();
        chooser.respond(gtk_file_chooser::cancel);
        return true;
    });
    panel->on_add_pictures();
    EXPECT_EQ(started_in, card);
    EXPECT_EQ(panel->pictures().size(), files.size());
}

// Once the picture work has settled, the upload copies the list needs are
// made in the background from the files as the edits left them: the first
// picture's with the watermark, again after it is turned, and another
// picture's once it becomes the first.
TEST_F(photo_page, the_upload_copies_are_made_once_the_work_settles_from_the_files_as_edited)
{
    copies_ahead::reset();
    const wxString mark = picture("mark.png", 10, 10);
    setting::watermark.set(mark);
    const wxString a = picture("a.png"), b = picture("b.png");
    panel->add_pictures({a, b});
    struct step {
        const char* what;
        std::function<void()> act;
        wxString first;
        wxSize made;
    } steps[] = {
        {"added", [] {}, a, {300, 200}},
        {"the first turned", [&] {
             panel->select_only(0);
             panel->rotate_selected(true);
         }, a, {200, 300}},
        {"the first deleted", [&] {
             panel->select_only(0);
             panel->delete_selected();
         }, b, {300, 200}},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        settle();
        ASSERT_TRUE(copies_ahead::wait_until_idle(std::chrono::seconds(60)));
        const auto made = copies_ahead::take({s.first, false, mark});
        ASSERT_TRUE(made);
        const std::string own = home.path() + "/own.png";
        ASSERT_TRUE(prepare_picture(s.first, 0, 0, load_watermark_picture(mark), wxString::FromUTF8(own)));
        EXPECT_EQ(file_bytes(made->path()), file_bytes(wxString::FromUTF8(own)));
        EXPECT_EQ(load_stored_picture(made->path()).GetSize(), s.made);
    }
    setting::watermark.set("");
    copies_ahead::reset();
}
