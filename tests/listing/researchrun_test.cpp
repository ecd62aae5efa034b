#include "listing/researchrun.h"

#include "platform/notices.h"
#include "platform/outages.h"
#include "support/tempsettings.h"

#include "researchtest.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

using research_test::ids;
using research_test::list;
using research_test::offer;

namespace {

std::string sold_page(std::initializer_list<std::pair<const char*, const char*>> items)
{
    std::string html = "<html><body><ul>";
    for (const auto& [id, price] : items)
        html += std::string("<li class=\"lvresult\"><div class=\"lvpic\" iid=\"") + id + "\"></div>"
                "<h3 class=\"lvtitle\"><a href=\"/itm/" + id + "\">Part " + id + "</a></h3>"
                "<span class=\"lvprice\">$" + price + "</span></li>";
    return html + "</ul></body></html>";
}

// Plays the GUI thread: posted calls wait in a queue until the test pumps it.
struct fake_gui {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<void()>> queue;
    std::thread::id thread = std::this_thread::get_id();

    static research_runner::post_fn post(const std::shared_ptr<fake_gui>& gui)
    {
        return [gui](std::function<void()> f) {
            std::lock_guard l(gui->m);
            gui->queue.push_back(std::move(f));
            gui->cv.notify_all();
        };
    }

    // Runs posted calls until done() holds or the time is up.
    bool pump_until(const std::function<bool()>& done, int ms = 5000)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            std::function<void()> f;
            {
                std::unique_lock l(m);
                if (!cv.wait_until(l, until, [&] { return !queue.empty(); }))
                    return done();
                f = std::move(queue.front());
                queue.pop_front();
            }
            f();
        }
        return true;
    }
    // Waits, without running them, until a call is queued.
    bool wait_for_call(int ms = 5000)
    {
        std::unique_lock l(m);
        return cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return !queue.empty(); });
    }
};

// Tells when the runs started with its alive() are over: each run's thread
// and each call it posts hold a copy until the thread has ended and the call
// has run.
struct runs_over {
    std::shared_ptr<int> token = std::make_shared<int>();
    std::function<bool()> alive(std::function<bool()> f) const
    {
        return [token = token, f] { return f(); };
    }
    bool operator()() const { return token.use_count() == 1; }
};

// Fake eBay: offers by search text, sold pages by path.
struct fake_ebay {
    std::map<std::string, std::vector<searchresult>> offers;
    std::map<std::string, std::string> pages;
    std::set<std::string> failing;             // texts or paths that throw
    std::vector<std::string> searched, fetched;
    std::mutex m;

    research_services services()
    {
        research_services s;
        s.active_search = [this](const std::string& text, money, money, bool) {
            std::lock_guard l(m);
            searched.push_back(text);
            if (failing.count(text))
                throw std::runtime_error("The eBay access token has expired.");
            return offers[text];
        };
        s.sold.fetch = [this](const std::string& path) {
            std::lock_guard l(m);
            fetched.push_back(path);
            if (failing.count(path))
                throw std::runtime_error("Could not resolve host: www.ebay.com");
            auto page = pages.find(path);
            return page != pages.end() ? page->second
                                       : std::string("<html><body><div class=\"srp-save-null-search\"><h3>No exact matches found</h3></div></body></html>");
        };
        return s;
    }
};

research_request request(const std::string& text, const std::string& or_text, const std::string& equation = "avg")
{
    research_request r;
    r.search_text = text;
    r.or_text = or_text;
    r.equation = equation;
    r.month = 2;
    return r;
}

}

TEST(ResearchRun, PreparingAndMoreResults)
{
    prepared_research p = prepare_research({"front  caliper", "brake", "12.9", "0"}, "Used", "avg", 2, 0, 1);
    EXPECT_EQ(p.request.search_text, "front  caliper");
    EXPECT_FALSE(p.rewrite_search_box);
    EXPECT_EQ(p.request.min, 12.9_usd);
    EXPECT_EQ(p.request.max, money());
    EXPECT_TRUE(p.request.used);
    EXPECT_EQ(p.request.or_text, "brake");

    p = prepare_research({"a " + std::string(120, 'x'), "", "", "150"}, "New other (see details)", "avg", 2, 0, 1);
    EXPECT_EQ(p.request.search_text, "a");
    EXPECT_TRUE(p.rewrite_search_box);
    EXPECT_FALSE(p.request.used);

    // A bound read as money; one that holds no amount starts no run.
    p = prepare_research({"caliper", "", "", "1,500"}, "Used", "avg", 2, 0, 1);
    EXPECT_EQ(p.request.max, 1500_usd);
    EXPECT_EQ(p.refusal, "");
    // Each bound box says what it takes.
    const struct {
        const char* min;
        const char* max;
        const char* refusal;
    } refused[] = {
        {"1 500", "", "\"$ min\" is invalid."},
        {"", "nan", "\"$ max\" is invalid."},
        {"-5", "", "\"$ min\" must be 0 or more and at most 21474836.47."},
        {"", "-0.01", "\"$ max\" must be 0 or more and at most 21474836.47."},
        {"", "21474836.48", "\"$ max\" must be 0 or more and at most 21474836.47."},
    };
    for (const auto& r : refused) {
        p = prepare_research({"caliper", "", r.min, r.max}, "Used", "avg", 2, 0, 1);
        EXPECT_EQ(p.refusal, r.refusal) << r.min << " " << r.max;
    }

    EXPECT_FALSE(more_results_changes("Honda CBR600RR Caliper", "Honda CBR600RR Caliper"));
    EXPECT_TRUE(more_results_changes("honda CBR600RR Caliper", "Honda CBR600RR Caliper"));
}

TEST(ResearchRun, BothSearchesSortedAndPriced)
{
    fake_ebay ebay;
    ebay.offers["caliper"] = {offer("a1", 30_usd), offer("a2", 10_usd, 5_usd)};
    ebay.offers["brake"] = {offer("b1", 20_usd)};
    ebay.pages[sold_search_path("caliper", {}, {}, false)] = sold_page({{"s1", "40"}, {"s2", "90"}});
    ebay.pages[sold_search_path("brake", {}, {}, false)] = sold_page({{"s3", "60"}});

    research_outcome o = run_research(request("caliper", "brake"), ebay.services(), {offer("old", 1_usd)});
    EXPECT_EQ(ids(o.active), (list{"a2", "b1", "a1"}));   // lowest price plus shipping first
    EXPECT_EQ(ids(o.sold), (list{"s2", "s3", "s1"}));     // highest first
    EXPECT_TRUE(o.failures.empty());
    EXPECT_EQ(o.prices.price, "20.92");                    // avg of 30, 10, 20 in March
    EXPECT_EQ(o.prices.buy_it_now, "31.38");
    EXPECT_EQ(o.price_error, "");
}

TEST(ResearchRun, FailuresAndTheOrTextAlone)
{
    {
        // The first active search throws: one message, the previous offers
        // stay, the sold listings are still read.
        fake_ebay ebay;
        ebay.failing.insert("caliper");
        ebay.pages[sold_search_path("caliper", {}, {}, false)] = sold_page({{"s1", "40"}});
        research_outcome o = run_research(request("caliper", "brake"), ebay.services(), {offer("old", 7_usd)});
        EXPECT_EQ(o.failures, (list{"The eBay access token has expired."}));
        EXPECT_EQ(ids(o.active), (list{"old"}));
        EXPECT_EQ(ebay.searched, (list{"caliper"}));
        EXPECT_EQ(ids(o.sold), (list{"s1"}));
        EXPECT_EQ(o.prices.price, "7.92");
    }
    {
        // The OR text's search throws: the search text's offers stay.
        fake_ebay ebay;
        ebay.offers["caliper"] = {offer("a1", 30_usd)};
        ebay.failing.insert("brake");
        research_outcome o = run_research(request("caliper", "brake"), ebay.services(), {offer("old", 7_usd)});
        EXPECT_EQ(ids(o.active), (list{"a1"}));
        EXPECT_EQ(o.failures.size(), 1u);
    }
    {
        // The first sold page fails: no OR page, sorting and pricing still run.
        fake_ebay ebay;
        ebay.offers["caliper"] = {offer("a1", 30_usd), offer("a2", 10_usd)};
        ebay.failing.insert(sold_search_path("caliper", {}, {}, false));
        research_outcome o = run_research(request("caliper", "brake"), ebay.services(), {});
        EXPECT_EQ(ebay.fetched.size(), 1u);
        EXPECT_EQ(o.failures, (list{"Could not resolve host: www.ebay.com"}));
        EXPECT_FALSE(o.sold_unreadable);
        EXPECT_EQ(ids(o.active), (list{"a2", "a1"}));
        EXPECT_EQ(o.prices.price, "20.92");
    }
    {
        // An empty search box with an OR text: only the OR text is searched.
        fake_ebay ebay;
        ebay.offers["brake"] = {offer("b1", 20_usd)};
        ebay.pages[sold_search_path("brake", {}, {}, false)] = sold_page({{"s3", "60"}});
        research_outcome o = run_research(request("", "brake"), ebay.services(), {offer("old", 7_usd)});
        EXPECT_EQ(ebay.searched, (list{"brake"}));
        EXPECT_EQ(ebay.fetched, (list{sold_search_path("brake", {}, {}, false)}));
        EXPECT_EQ(ids(o.active), (list{"b1"}));
        EXPECT_EQ(ids(o.sold), (list{"s3"}));
    }
    {
        // A failing equation: the results are there, the price step's error as well.
        fake_ebay ebay;
        ebay.offers["caliper"] = {offer("a1", 30_usd)};
        research_outcome o = run_research(request("caliper", "", "nosuchname"), ebay.services(), {});
        EXPECT_EQ(ids(o.active), (list{"a1"}));
        EXPECT_NE(o.price_error.find("nosuchname"), std::string::npos);
        EXPECT_EQ(o.prices.price, "");
    }
}

TEST(ResearchRun, AnUnreadableSoldPageIsToldAndEveryFailureInOneMessage)
{
    // A page of no layout we know: reported, and the Sold list says so.
    fake_ebay ebay;
    ebay.offers["caliper"] = {offer("a1", 30_usd)};
    ebay.pages[sold_search_path("caliper", {}, {}, false)] = sold_page({{"s1", "40"}});
    ebay.pages[sold_search_path("brake", {}, {}, false)] = "<html><body><div class=\"results\">$40</div></body></html>";
    research_outcome o = run_research(request("caliper", "brake"), ebay.services(), {});
    EXPECT_EQ(o.failures, (list{"eBay's sold-listings page could not be read."}));
    EXPECT_TRUE(o.sold_unreadable);
    EXPECT_EQ(ids(o.sold), (list{"s1"}));

    // Both searches fail: one message saying "Search failed: " once.
    ebay.failing = {"caliper"};
    o = run_research(request("caliper", "brake"), ebay.services(), {});
    EXPECT_EQ(o.failures.size(), 2u);
    EXPECT_EQ(research_failure_message(o.failures),
              "Search failed: The eBay access token has expired.\neBay's sold-listings page could not be read.");
    EXPECT_EQ(research_failure_message({"Timeout", "Timeout"}), "Search failed: Timeout");
    EXPECT_EQ(research_failure_message({}), "");
}

// A run whose searches met an outage told before it says so once: the
// outage's line alone, or at the head of the failures' one message; the
// price step's failure joins that message.
TEST(ResearchRun, AnOutageToldBeforeTheRunIsItsOneLineOrHeadsItsMessage)
{
    const std::string line = "eBay at 127.0.0.1:9 cannot be reached: the prices were not researched.";
    struct row {
        const char* name;
        std::vector<std::string> failures;
        std::string price_error;
        bool line_alone;
    };
    const row rows[] = {
        {"both searches met the outage", {}, "", true},
        {"the sold page failed otherwise", {"Timeout"}, "", false},
        {"the price step failed too", {}, "No price equation.", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        research_outcome o;
        o.outage = line;
        o.outage_is_line = true;
        o.failures = r.failures;
        o.price_error = r.price_error;
        const platform::notice word = research_word(o);
        EXPECT_EQ(word.text.rfind(line, 0), 0u) << word.text;
        EXPECT_EQ(word.kind == platform::notice_kind::notification, r.line_alone) << word.text;
        for (const std::string& failure : r.failures) {
            EXPECT_NE(word.text.find("Search failed: " + failure), std::string::npos) << word.text;
        }
        if (!r.price_error.empty()) {
            EXPECT_NE(word.text.find(r.price_error), std::string::npos) << word.text;
        }
    }
}

TEST(ResearchRun, OnlyTheNewestRunOfALivePageArrives)
{
    auto gui = std::make_shared<fake_gui>();
    research_runner runner(fake_gui::post(gui));

    // The first run's search waits until the test lets it go.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    research_services slow;
    slow.active_search = [released](const std::string&, money, money, bool) {
        released.wait();
        return std::vector<searchresult>{offer("old-run", 1_usd)};
    };
    slow.sold.fetch = [](const std::string&) { return std::string(); };
    fake_ebay ebay;
    ebay.offers["caliper"] = {offer("new-run", 2_usd)};

    std::vector<std::string> arrived;
    std::vector<std::thread::id> threads;
    auto done = [&](research_outcome o) {
        arrived.push_back(ids(o.active).at(0));
        threads.push_back(std::this_thread::get_id());
    };
    runs_over over;
    auto alive = [] { return true; };
    std::uint64_t first = runner.start(request("caliper", ""), slow, nullptr, {}, over.alive(alive), done);
    std::uint64_t second = runner.start(request("caliper", ""), ebay.services(), nullptr, {}, over.alive(alive), done);
    EXPECT_NE(first, second);
    EXPECT_FALSE(runner.current(first));
    auto first_wanted = runner.still_current(first);
    EXPECT_FALSE(first_wanted());
    EXPECT_TRUE(runner.still_current(second)());

    ASSERT_TRUE(gui->pump_until([&] { return !arrived.empty(); }));
    release.set_value();
    ASSERT_TRUE(gui->pump_until([&] { return over(); }));
    EXPECT_EQ(arrived, (list{"new-run"}));
    EXPECT_EQ(threads[0], gui->thread);
    EXPECT_FALSE(runner.running());

    // A page that is gone, or a run given up, delivers nothing.
    bool page_alive = false;
    runner.start(request("caliper", ""), ebay.services(), nullptr, {}, over.alive([&] { return page_alive; }), done);
    ASSERT_TRUE(gui->pump_until([&] { return over(); }));
    runner.start(request("caliper", ""), ebay.services(), nullptr, {}, over.alive(alive), done);
    runner.give_up();
    ASSERT_TRUE(gui->pump_until([&] { return over(); }));
    EXPECT_EQ(arrived.size(), 1u);
}

TEST(ResearchRun, VerificationPageOnTheGuiThread)
{
    auto gui = std::make_shared<fake_gui>();
    research_runner runner(fake_gui::post(gui));
    fake_ebay ebay;
    const std::string path = sold_search_path("caliper", {}, {}, false);
    ebay.pages[path] = "<p>Please verify yourself</p>";

    std::vector<std::string> asked;
    std::thread::id verify_thread;
    bool refused_inside = false;
    auto verify = [&](const std::string& p) {
        asked.push_back(p);
        verify_thread = std::this_thread::get_id();
        // While the page is open no second research starts.
        refused_inside = runner.verifying() &&
                         runner.start(request("x", ""), ebay.services(), nullptr, {}, [] { return true; },
                                      [](research_outcome) {}) == 0;
        return sold_page({{"v1", "33"}});
    };
    std::optional<research_outcome> got;
    runner.start(request("caliper", ""), ebay.services(), verify, {}, [] { return true; },
                 [&](research_outcome o) { got = std::move(o); });
    ASSERT_TRUE(gui->pump_until([&] { return got.has_value(); }));
    EXPECT_EQ(asked, (list{path}));
    EXPECT_EQ(verify_thread, gui->thread);
    EXPECT_TRUE(refused_inside);
    EXPECT_FALSE(runner.verifying());
    EXPECT_EQ(ids(got->sold), (list{"v1"}));

    // A run given up before the GUI thread gets to its page never shows it.
    asked.clear();
    got.reset();
    runs_over over;
    runner.start(request("caliper", ""), ebay.services(), verify, {}, over.alive([] { return true; }),
                 [&](research_outcome o) { got = std::move(o); });
    ASSERT_TRUE(gui->wait_for_call());   // the page is asked for
    runner.give_up();
    ASSERT_TRUE(gui->pump_until([&] { return over(); }));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(got.has_value());
}
