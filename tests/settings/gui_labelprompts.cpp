// Tag printing from a worker thread (as the upload thread does): the page,
// the messages and the printer alert are presented on the GUI thread while
// the worker waits for the answer.
#include "core/settings.h"
#include "settings/inventorytags.h"
#include "support/guitest.h"

#include "labelenv.h"

#include <gtest/gtest.h>
#include <wx/thread.h>

#include <atomic>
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

}
