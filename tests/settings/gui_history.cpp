// The History dialog under a display, over a seeded settings file: its rows
// and the filter, View, Try again, Delete from its own button, item tags for
// typed numbers.
#include "core/runninguploads.h"
#include "core/settingkeys.h"
#include "core/settings.h"
#include "platform/settingsstore.h"
#include "platform/weblinks.h"
#include "settings/history.h"
#include "support/guitest.h"
#include "support/loopback.h"

#include "labelenv.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <thread>

namespace {

using label_test::label_env;
using testing_support::pump_events;

void seed_record(const std::string& key, const wxString& id, const wxString& title, const wxString& url = {})
{
    const std::string record = "History\\" + key;
    write_registry_string(record, title, "title");
    if (!id.empty()) {
        write_registry_string(record, id, "id");
        write_registry_string(record, url, "url");
    }
}

// The grid's cells in order: texts of labels and fields, buttons as
// "[label]", pictures as "picture", spacers as "-".
std::vector<std::string> cells(history& dialog)
{
    std::vector<std::string> out;
    for (wxSizerItem* item : dialog.panel->GetSizer()->GetChildren()) {
        wxWindow* w = item->GetWindow();
        if (!w)
            out.push_back("-");
        else if (auto* b = dynamic_cast<wxButton*>(w))
            out.push_back("[" + b->GetLabel().utf8_string() + "]");
        else if (auto* t = dynamic_cast<wxTextCtrl*>(w))
            out.push_back(t->GetValue().utf8_string());
        else if (dynamic_cast<wxStaticBitmap*>(w))
            out.push_back("picture");
        else
            out.push_back(w->GetLabel().utf8_string());
    }
    return out;
}

wxButton* button(history& dialog, size_t row, const wxString& label)
{
    auto& children = dialog.panel->GetSizer()->GetChildren();
    for (size_t i = 5 * row + 3; i < 5 * row + 5 && i < children.size(); ++i)
        if (auto* b = dynamic_cast<wxButton*>(children[i]->GetWindow()); b && b->GetLabel() == label)
            return b;
    return nullptr;
}

void click(wxButton* b)
{
    wxCommandEvent event(wxEVT_BUTTON, b->GetId());
    event.SetEventObject(b);
    b->GetEventHandler()->ProcessEvent(event);
}

const std::vector<std::string> header = {"Picture", "ID", "Title", "", ""};

std::vector<std::string> with_header(std::vector<std::string> rows)
{
    rows.insert(rows.begin(), header.begin(), header.end());
    return rows;
}

struct HistoryDialog : ::testing::Test {
    label_env env;
    void SetUp() override
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
    }
};

TEST_F(HistoryDialog, WithoutHistoryOnlyTheHeader)
{
    history dialog(0);
    EXPECT_EQ(dialog.GetTitle(), "History");
    EXPECT_EQ(dialog.GetParent(), nullptr);
    EXPECT_EQ(cells(dialog), header);
    EXPECT_TRUE(dialog.chosen.empty());
}

TEST_F(HistoryDialog, RowsOfferWhatFitsTheirListingAndTheFilterShowsTheFailed)
{
    wxImage red(30, 20);
    red.SetRGB(wxRect(0, 0, 30, 20), 255, 0, 0);
    const std::string picture = env.home.path() + "/red.png";
    ASSERT_TRUE(red.SaveFile(picture, wxBITMAP_TYPE_PNG));
    seed_record("1700000300", "", "Failed Fender");
    seed_record("1700000100", "335207641982", "Listed Mirror", "https://www.ebay.com/itm/335207641982");
    write_registry_string("History\\1700000100", wxString::FromUTF8(picture) + ";/gone.jpg", "images");
    write_registry_string("History\\1700000300", "/gone.jpg", "images");

    history dialog(0);
    EXPECT_EQ(cells(dialog), with_header({"picture", "335207641982", "Listed Mirror", "[View]", "[Reprint]",
                                          "picture", "", "Failed Fender", "[Try again]", "[Delete]"}));
    auto* shown = dynamic_cast<wxStaticBitmap*>(dialog.panel->GetSizer()->GetItem(size_t(5))->GetWindow());
    ASSERT_NE(shown, nullptr);
    // The dialog opens before the pictures are decoded (off the GUI thread);
    // each fills its row when it arrives.
    EXPECT_FALSE(shown->GetBitmap().IsOk());
    ASSERT_TRUE(testing_support::wait_until([&] { return shown->GetBitmap().IsOk(); }));
    EXPECT_EQ(shown->GetBitmap().GetSize(), wxSize(90, 60));   // scaled, aspect not kept
    EXPECT_EQ(shown->GetBitmap().ConvertToImage().GetRed(45, 30), 255);

    testing_support::set_check(dialog.errors_only, true);
    EXPECT_EQ(cells(dialog), with_header({"picture", "", "Failed Fender", "[Try again]", "[Delete]"}));
}

// A record whose upload runs says so and offers neither "Try again" nor
// "Delete" (its upload may still list it); when the upload has completed it
// and ended, the open dialog shows its row as listed.
TEST_F(HistoryDialog, ARecordBeingUploadedOffersNoTryAgainUntilItsUploadEnds)
{
    seed_record("1700000300", "", "Failed Fender");
    seed_record("1700000400", "", "Running Caliper");
    auto entry = std::make_unique<running_upload_entry>("Running Caliper");
    entry->update([](running_upload& u) { u.history_key = "History\\1700000400"; });

    history dialog(0);
    const auto while_running = with_header({"-", "", "Failed Fender", "[Try again]", "[Delete]",
                                            "-", "", "Running Caliper", "Being uploaded...", "-"});
    EXPECT_EQ(cells(dialog), while_running);
    testing_support::set_check(dialog.errors_only, true);
    EXPECT_EQ(cells(dialog), with_header({"-", "", "Failed Fender", "[Try again]", "[Delete]"}));
    testing_support::set_check(dialog.errors_only, false);
    // A click that reached a row before it was built again does nothing
    // but say why, once for each click.
    {
        testing_support::box_recorder boxes;
        dialog.on_delete("1700000400");
        dialog.on_try_again("1700000400");
        const std::string why = "History: This listing is being uploaded now: it can be tried again or deleted once "
                                "its upload has ended.";
        EXPECT_EQ(boxes.boxes, (std::vector<std::string>{why, why}));
    }
    EXPECT_TRUE(dialog.chosen.empty());
    EXPECT_EQ(cells(dialog), while_running);
    EXPECT_TRUE(history_record::exists("1700000400"));

    write_registry_string("History\\1700000400", "335207641999", "id");
    std::thread([&entry] { entry.reset(); }).join();
    ASSERT_TRUE(testing_support::wait_until([&] {
        return cells(dialog) == with_header({"-", "", "Failed Fender", "[Try again]", "[Delete]",
                                             "-", "335207641999", "Running Caliper", "[View]", "[Reprint]"});
    }));
}

// An upload that begins to send the listing of a row offering "Try again"
// and "Delete" (an earlier try of the listing sent again) takes the buttons
// from the row; a click that came first says why it does nothing.
TEST_F(HistoryDialog, ARowWhoseListingBeginsToBeSentOffersNoTryAgain)
{
    seed_record("1700000300", "", "Failed Fender");
    history dialog(0);
    const auto offered = with_header({"-", "", "Failed Fender", "[Try again]", "[Delete]"});
    ASSERT_EQ(cells(dialog), offered);
    wxButton* try_again = button(dialog, 1, "Try again");
    ASSERT_NE(try_again, nullptr);
    std::unique_ptr<running_upload_entry> entry;
    std::thread([&entry] {
        entry = std::make_unique<running_upload_entry>("Failed Fender");
        entry->update([](running_upload& u) { u.history_key = "History\\1700000300"; });
    }).join();
    {
        testing_support::box_recorder boxes;
        click(try_again);
        pump_events();
        EXPECT_EQ(boxes.boxes.size(), 1u);
    }
    EXPECT_TRUE(dialog.chosen.empty());
    ASSERT_TRUE(testing_support::wait_until([&] {
        return cells(dialog) == with_header({"-", "", "Failed Fender", "Being uploaded...", "-"});
    }));
    std::thread([&entry] { entry.reset(); }).join();
    ASSERT_TRUE(testing_support::wait_until([&] { return cells(dialog) == offered; }));
}

// A record pruned behind the open dialog (an upload made way for its own):
// "Try again" and "Delete" on its row say so, and the row goes.
TEST_F(HistoryDialog, ARowWhoseRecordIsGoneSaysSo)
{
    seed_record("1700000300", "", "Failed Fender");
    seed_record("1700000400", "", "Failed Caliper");
    history dialog(0);
    for (const char* press : {"Try again", "Delete"}) {
        SCOPED_TRACE(press);
        seed_record("1700000300", "", "Failed Fender");
        wxCommandEvent event;
        dialog.build(event);
        wxButton* b = button(dialog, 1, press);
        ASSERT_NE(b, nullptr);
        history_record::remove("1700000300");
        testing_support::box_recorder boxes;
        click(b);
        pump_events();
        EXPECT_EQ(boxes.boxes, std::vector<std::string>{"History: This record is no longer in History: the oldest "
                                                        "records make way for new listings."});
        EXPECT_TRUE(dialog.chosen.empty());
        EXPECT_EQ(cells(dialog), with_header({"-", "", "Failed Caliper", "[Try again]", "[Delete]"}));
    }
}

TEST_F(HistoryDialog, ViewOpensOnlyWebAddresses)
{
    seed_record("1", "111", "A", "https://www.ebay.com/itm/111");
    seed_record("2", "222", "B", "file:///etc/passwd");
    std::vector<wxString> opened;
    const web_opener previous = set_web_opener([&](const wxString& url) { opened.push_back(url); });
    history dialog(0);
    click(button(dialog, 1, "View"));
    click(button(dialog, 2, "View"));
    pump_events();
    set_web_opener(previous);
    EXPECT_EQ(opened, std::vector<wxString>{"https://www.ebay.com/itm/111"});
}

TEST_F(HistoryDialog, TryAgainHandsTheRecordBackAndKeepsIt)
{
    seed_record("1700000050", "", "Failed Headlight");
    history dialog(0);
    wxTheApp->CallAfter([&] { click(button(dialog, 1, "Try again")); });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.chosen, "1700000050");
    EXPECT_TRUE(platform::reg_key_exists("History\\1700000050"));
}

TEST_F(HistoryDialog, OkHandsNothingBack)
{
    seed_record("1700000050", "", "Failed Headlight");
    history dialog(0);
    wxTheApp->CallAfter([&] { dialog.EndModal(wxID_OK); });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(dialog.chosen.empty());
}

TEST_F(HistoryDialog, DeleteFromItsOwnButtonRemovesTheRecordAndRebuilds)
{
    seed_record("1700000050", "", "First");
    seed_record("1700000060", "", "Second");
    history dialog(0);
    click(button(dialog, 1, "Delete"));
    pump_events();
    EXPECT_FALSE(platform::reg_key_exists("History\\1700000050"));
    EXPECT_EQ(cells(dialog), with_header({"-", "", "Second", "[Try again]", "[Delete]"}));
    // A record the upload added meanwhile shows with the rebuild.
    seed_record("1700000070", "336500000001", "Third", "https://www.ebay.com/itm/336500000001");
    click(button(dialog, 1, "Delete"));
    pump_events();
    EXPECT_EQ(cells(dialog), with_header({"-", "336500000001", "Third", "[View]", "[Reprint]"}));
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
}

TEST_F(HistoryDialog, PrintForItemNumberAsksForTagsOfEachNumber)
{
    // Numbers too short to be items: each tag's failure, with its number, in
    // the one message of the press.
    write_registry_string(wxString::Format("http://127.0.0.1:%d", testing_support::unused_port()), "eBay URL");
    history dialog(0);
    for (const char* answer : {"", "111, https://www.ebay.com/itm/222?x=1"}) {
        dialog.ask_item_numbers = [answer] { return wxString(answer); };
        wxCommandEvent click_event;
        dialog.on_print_number(click_event);
    }
    // The tags print off the GUI thread.
    ASSERT_TRUE(testing_support::wait_for_background_outcomes());
    ASSERT_EQ(env.prompts->messages.size(), 1u);
    const std::string& said = env.prompts->messages[0].first;
    EXPECT_LT(said.find("\"111\""), said.find("\"222\"")) << said;
    EXPECT_NE(said.find("\"222\""), std::string::npos) << said;
}

}

// The dialog as a 1024x768 screen shows it: a listed row's View and Reprint
// lie inside the dialog without scrolling sideways, its twelve-digit item
// number shows whole, and the columns stand where they stand with rows even
// when there are none.
TEST_F(HistoryDialog, EverythingOfARowShowsAndTheEmptyHeaderKeepsItsColumns)
{
    auto header_positions = [](history& dialog) {
        std::vector<int> x;
        auto& children = dialog.panel->GetSizer()->GetChildren();
        for (size_t i = 0; i < 3; ++i)
            x.push_back(children[i]->GetWindow()->GetPosition().x);
        return x;
    };
    std::vector<int> empty_columns;
    {
        history dialog(0);
        dialog.Show();
        pump_events();
        empty_columns = header_positions(dialog);
        dialog.Hide();
    }

    const wxString title = wxString('W', 20) + " Front Brake Caliper Right Honda CBR600RR ABS 2007-2012 OEM";
    seed_record("1700000100", "335207641982", title, "https://www.ebay.com/itm/335207641982");
    history dialog(0);
    dialog.Show();
    pump_events();
    EXPECT_EQ(header_positions(dialog), empty_columns);
    const int visible_width = dialog.panel->GetClientSize().x;
    int scroll_x = 0, scroll_y = 0;
    dialog.panel->GetScrollPixelsPerUnit(&scroll_x, &scroll_y);
    EXPECT_LE(dialog.panel->GetVirtualSize().x, visible_width) << "the rows scroll sideways";
    for (const char* label : {"View", "Reprint"}) {
        wxButton* b = button(dialog, 1, label);
        ASSERT_NE(b, nullptr) << label;
        EXPECT_LE(b->GetRect().GetRight(), visible_width) << label;
        EXPECT_GE(b->GetSize().x, b->GetBestSize().x) << label;
    }
    auto* id = dynamic_cast<wxTextCtrl*>(dialog.panel->GetSizer()->GetItem(size_t(6))->GetWindow());
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->GetValue(), "335207641982");
    // GTK's box puts some pixels around its text.
    EXPECT_GE(id->GetSize().x, id->GetTextExtent("335207641982").x + 16);
    auto* title_box = dynamic_cast<wxTextCtrl*>(dialog.panel->GetSizer()->GetItem(size_t(7))->GetWindow());
    ASSERT_NE(title_box, nullptr);
    EXPECT_EQ(title_box->GetValue(), title);
    EXPECT_EQ(title_box->GetToolTipText(), title);
    dialog.Hide();
}
