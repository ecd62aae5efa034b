// A press whose dialog the seller closes while the press's work runs: the
// work is the program's, so what it came to is still told in one word,
// never lost with the dialog. Rows: "Print item tag" of the inventory
// dialog (told under its list while it is open) and History's tags by item
// number, each with tags that could not be printed.
#include "core/settings.h"
#include "platform/offthread.h"
#include "platform/notices.h"
#include "settings/history.h"
#include "settings/inventory.h"
#include "settings/labelprompts.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct closed_press_row {
    const char* name;
    // Opens the dialog and presses; returns the dialog.
    std::function<wxDialog*()> press;
};

// What the seller saw: the label prompts' messages, the notices, the boxes.
struct closed_press_words {
    std::vector<std::string> words;
    label_prompts previous;
    testing_support::notice_recorder notices;
    testing_support::box_recorder boxes;
    closed_press_words()
    {
        label_prompts recorder;
        recorder.message = [this](const wxString& text, const wxString&) { words.push_back(text.utf8_string()); };
        recorder.printer_alert = [this](const wxString& text, bool) {
            words.push_back(text.utf8_string());
            return false;
        };
        recorder.open_page = [](const wxString&) {};
        previous = set_label_prompts(recorder);
    }
    ~closed_press_words() { set_label_prompts(previous); }
    std::vector<std::string> all() const
    {
        std::vector<std::string> out = words;
        for (const std::string& text : notices.texts())
            out.push_back(text);
        out.insert(out.end(), boxes.boxes.begin(), boxes.boxes.end());
        return out;
    }
};

// Item numbers too short to be eBay's: their tags are not printed, without
// asking eBay.
const char* const short_numbers = "111,222";

std::vector<closed_press_row> closed_press_rows()
{
    return {
        {"inventory_print_item_tag",
         [] {
             auto* dialog = new inventory(nullptr);
             dialog->item_tag->SetValue(short_numbers);
             wxCommandEvent click;
             dialog->on_print_item_tag(click);
             return static_cast<wxDialog*>(dialog);
         }},
        {"history_print_number",
         [] {
             auto* dialog = new history(0);
             dialog->ask_item_numbers = [] { return wxString(short_numbers); };
             wxCommandEvent click;
             dialog->on_print_number(click);
             return static_cast<wxDialog*>(dialog);
         }},
    };
}

}

TEST(ClosedPresses, TagsNotPrintedAreToldAfterTheirDialogClosed)
{
    for (const closed_press_row& row : closed_press_rows()) {
        SCOPED_TRACE(row.name);
        testing_support::temp_home home;
        write_registry_string(wxString::FromUTF8(testing_support::nowhere()), "eBay URL");
        closed_press_words seen;
        // The outcome waits until the dialog has gone.
        platform::hold_outcomes_for_tests();
        wxDialog* dialog = row.press();
        ASSERT_TRUE(testing_support::wait_until([] { return platform::outcomes_held_for_tests() == 1; }));
        const wxWeakRef<wxDialog> gone(dialog);
        dialog->Destroy();
        ASSERT_TRUE(testing_support::wait_until([&] {
            testing_support::pump_events();
            return !gone;
        }));
        platform::release_outcomes_for_tests();
        EXPECT_TRUE(testing_support::wait_for_background_outcomes());
        testing_support::pump_events();
        const std::vector<std::string> words = seen.all();
        EXPECT_EQ(words.size(), 1u) << testing::PrintToString(words);
        for (const std::string& word : words)
            for (const char* number : {"111", "222"})
                EXPECT_NE(word.find(number), std::string::npos) << number << " is not named: " << word;
    }
}
