// Tag printing from a worker thread (as the upload thread does): the page,
// the messages and the printer alert are presented on the GUI thread while
// the worker waits for the answer.
#include "core/settings.h"
#include "platform/guithread.h"
#include "platform/notices.h"
#include "platform/outages.h"
#include "settings/labelprompts.h"
#include "settings/inventorytags.h"
#include "support/guitest.h"

#include "labelenv.h"

#include <gtest/gtest.h>
#include <wx/thread.h>

#include <atomic>
#include <string>
#include <vector>
#include <thread>

namespace {

using label_test::label_env;

// Runs fn on a worker thread while the GUI thread pumps until it is done.
void on_worker(const std::function<void()>& fn)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        fn();
        done = true;
    });
    EXPECT_TRUE(testing_support::wait_until([&] { return done.load(); }));
    worker.join();
}

TEST(LabelPromptsFromAWorker, EveryPromptIsPresentedOnTheGuiThread)
{
    label_env env;
    std::vector<bool> on_main;
    auto previous = set_label_prompts(
        {[&](const wxString& text, const wxString&) {
             on_main.push_back(wxThread::IsMain());
             env.prompts->messages.emplace_back(text.utf8_string(), "");
         },
         [&](const wxString& text, bool) {
             on_main.push_back(wxThread::IsMain());
             env.prompts->alerts.emplace_back(text.utf8_string(), true);
             return true;   // "Do not show again"
         },
         [&](const wxString& url) {
             on_main.push_back(wxThread::IsMain());
             env.prompts->opened.push_back(url.utf8_string());
         }});

    env.printing->destinations.clear();
    on_worker([] {
        inventory_tag tag;
        tag.item = "110123456789";
        tag.title = "Title";
        tag.url = "https://www.ebay.com/itm/110123456789";
        tag.stock_number = "6789";
        print_inventory_tag(tag);
    });
    EXPECT_EQ(env.prompts->opened, std::vector<std::string>{"https://www.ebay.com/itm/110123456789"});
    EXPECT_EQ(env.message_texts(), std::vector<std::string>{"No label printers found."});

    env.printing->reachable = false;
    on_worker([] {
        inventory_tag tag;
        tag.item = "1";
        print_inventory_tag(tag);
    });
    ASSERT_EQ(env.prompts->alerts.size(), 1u);
    EXPECT_EQ(read_registry_dword("Printer Alert", 1), 0);   // the worker had the answer

    EXPECT_EQ(on_main, std::vector<bool>(3, true));
    set_label_prompts(previous);
}


// A tag printing's message (and the printer alert) that the program's end
// keeps from its window still reaches the program's last word, with the
// outage's word of the press it carries: never only the terminal.
TEST(LabelPromptsFromAWorker, AMessageTheEndKeepsFromItsWindowReachesTheLastWord)
{
    label_env env;
    platform::forget_outages();
    (void)platform::take_untold_notices();
    platform::begin_application_end();
    on_worker([] {
        platform::press_scope press;
        platform::server_unreachable("eBay", "127.0.0.1:9", "the item was not read", "");
        get_label_prompts().message("The tag of item 110000000011 was not printed.", "Partwright");
        get_label_prompts().printer_alert("The label printer cannot be reached.", false);
    });
    const std::vector<std::string> untold = platform::take_untold_notices();
    platform::end_application_end();
    platform::forget_outages();
    std::string all;
    for (const std::string& text : untold)
        all += text + "\n";
    for (const char* said : {"eBay at 127.0.0.1:9 cannot be reached: the item was not read.",
                             "The tag of item 110000000011 was not printed.", "The label printer cannot be reached."}) {
        EXPECT_NE(all.find(said), std::string::npos) << said << " is not in the last word:\n" << all;
        EXPECT_EQ(all.find(said), all.rfind(said)) << said << " twice in the last word:\n" << all;
    }
}
}
