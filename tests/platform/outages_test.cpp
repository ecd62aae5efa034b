// One outage, one message: requests that name their server report to the
// outage place, which tells the first failure and nothing more until the
// server answers again.
#include "platform/httprequest.h"
#include "platform/notices.h"
#include "platform/outages.h"
#include "support/loopback.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using testing_support::notice_recorder;

// An asynchronous request to the server that names it; returns once it ended.
void fetch_async(int port, bool quiet)
{
    auto ended = std::make_shared<std::promise<void>>();
    auto* r = new HttpRequest("127.0.0.1", "/picture", true);
    r->port = port;
    r->quiet = quiet;
    r->server_name = "The maker's server";
    r->not_done = "the parts' pictures were not loaded";
    r->send_async([ended](HttpRequest*, const std::string&) { ended->set_value(); },
                  [ended](HttpRequest*, const std::string&) { ended->set_value(); });
    ASSERT_EQ(ended->get_future().wait_for(testing_support::fault_deadline), std::future_status::ready);
}

std::string fetch(int port)
{
    HttpRequest r("127.0.0.1", "/nextnumber", true);
    r.port = port;
    r.server_name = "The maker's server";
    r.not_done = "the stock number was not loaded";
    return r.send();
}

TEST(Outages, AnOutageIsOneMessageAndTheNextAnswerEndsIt)
{
    platform::forget_outages();
    notice_recorder notices;
    const int port = testing_support::unused_port();
    const std::string address = "127.0.0.1:" + std::to_string(port);

    // Pictures, quiet or not, and the stock number, all while nothing listens.
    fetch_async(port, true);
    fetch_async(port, false);
    EXPECT_THROW(fetch(port), platform::unreachable_error);
    fetch_async(port, true);
    EXPECT_TRUE(platform::server_in_outage("The maker's server"));
    ASSERT_EQ(notices.texts().size(), 1u);
    EXPECT_EQ(notices.texts()[0].rfind("The maker's server at " + address +
                                           " cannot be reached: the parts' pictures were not loaded.\n",
                                       0),
              0u)
        << notices.texts()[0];
    EXPECT_TRUE(notices.notices()[0].error_icon);

    // The server answers: the outage is over, and the next failure is a new one.
    httplib::Server server;
    server.set_socket_options([](socket_t s) { testing_support::share_held_port(s); });
    server.Get("/nextnumber", [](const httplib::Request&, httplib::Response& res) { res.set_content("42", "text/plain"); });
    ASSERT_TRUE(server.bind_to_port("127.0.0.1", port));
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::yield();
    EXPECT_EQ(fetch(port), "42");
    EXPECT_FALSE(platform::server_in_outage("The maker's server"));
    server.stop();
    serving.join();
    EXPECT_THROW(fetch(port), platform::unreachable_error);
    ASSERT_EQ(notices.texts().size(), 2u);
    EXPECT_EQ(notices.texts()[1].rfind("The maker's server at " + address + " cannot be reached: the stock number was not loaded.", 0),
              0u)
        << notices.texts()[1];
    platform::forget_outages();
}

TEST(Outages, ServersWithoutANameKeepTheirOwnNotices)
{
    platform::forget_outages();
    notice_recorder notices;
    const int port = testing_support::unused_port();
    HttpRequest r("127.0.0.1", "/x", true);
    r.port = port;
    try {
        r.send();
        ADD_FAILURE() << "sent";
    } catch (const platform::unreachable_error&) {
        ADD_FAILURE() << "an outage of a server without a name";
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(platform::server_in_outage(""));
    EXPECT_TRUE(notices.texts().empty());
}

}

namespace {

// What the work of one press meets, in order, on a thread of its own:
// 'n' and 'm' two failures told as notices, 'o' the outage of eBay
// beginning, 't' the work telling the outage's failure with what it did not
// do, 'l' a notification.
struct press_steps {
    const char* steps;
    size_t shown_while_working;                    // notices shown before the work ends
    std::vector<std::vector<std::string>> boxes;   // the boxes shown: what each names, in order
    size_t lines = 0;                              // notifications
};

const char* const outage_words = "eBay at 127.0.0.1:9 cannot be reached: the MPN data were not loaded.";
const char* const first_failure = "Failed to load MPN database: refused.";
const char* const second_failure = "The part's pictures were not loaded.";
const char* const not_done = "The listing was stopped.";

// What the recorder saw of a press: its boxes' texts and its count of lines.
std::pair<std::vector<std::string>, size_t> words_of(const notice_recorder& notices)
{
    std::vector<std::string> boxes;
    size_t lines = 0;
    for (const platform::notice& n : notices.notices())
        (n.kind == platform::notice_kind::notification ? (void)++lines : boxes.push_back(n.text));
    return {boxes, lines};
}

void run_press(const std::string& steps)
{
    for (const char step : steps) {
        if (step == 'n')
            platform::show_message(first_failure);
        else if (step == 'm')
            platform::show_message(second_failure);
        else if (step == 'o')
            platform::server_unreachable("eBay", "127.0.0.1:9", "the MPN data were not loaded", "It is out of service.");
        else if (step == 't')
            platform::tell_outage_failure(platform::unreachable_error(outage_words, {}, true), not_done);
        else if (step == 'l')
            platform::show_notice({platform::notice_kind::notification, "Saved.", "Partwright", false, {}});
    }
}

}

// The failures the work of one press meets end in one word: an outage's
// notice and a notice raised beside it, whichever came first, are one box
// naming both (the outage first), each said once; a word the work tells of
// the outage waits for the rest of the work too. A notice of work that
// meets no outage is shown once the work ends, a notification as raised.
TEST(Outages, TheNoticesOfAPressAndItsOutageAreOneWordWhicheverCameFirst)
{
    const std::vector<press_steps> table{
        {"no", 0, {{outage_words, first_failure}}},
        {"onn", 0, {{outage_words, first_failure}}},
        {"nnomn", 0, {{outage_words, first_failure, second_failure}}},
        {"not", 0, {{outage_words, first_failure, not_done}}},
        {"otn", 0, {{outage_words, not_done, first_failure}}},
        {"o", 0, {{outage_words}}},
        {"n", 0, {{first_failure}}},
        {"nn", 0, {{first_failure}}},
        {"nm", 0, {{first_failure}, {second_failure}}},
        {"lo", 1, {{outage_words}}, 1},
    };
    for (const press_steps& row : table) {
        SCOPED_TRACE(row.steps);
        platform::forget_outages();
        notice_recorder notices;
        size_t while_working = 0;
        std::async(std::launch::async, [&] {
            platform::press_scope press;
            run_press(row.steps);
            while_working = notices.notices().size();
        }).get();
        EXPECT_EQ(while_working, row.shown_while_working);
        const auto [boxes, lines] = words_of(notices);
        EXPECT_EQ(lines, row.lines);
        ASSERT_EQ(boxes.size(), row.boxes.size()) << (boxes.empty() ? "" : boxes.front());
        for (size_t b = 0; b < boxes.size(); ++b) {
            size_t at = 0;
            for (const std::string& named : row.boxes[b]) {
                const size_t found = boxes[b].find(named);
                EXPECT_NE(found, std::string::npos) << named << " is not in:\n" << boxes[b];
                EXPECT_EQ(boxes[b].rfind(named), found) << named << " twice in:\n" << boxes[b];
                if (found != std::string::npos) {
                    EXPECT_GE(found, at) << named << " out of order in:\n" << boxes[b];
                    at = found;
                }
            }
        }
    }
    platform::forget_outages();
}

namespace {

// A press whose work runs beside it on a thread of its own (beside_press):
// the press's own steps ('O' the outage of eBay beginning, 'L' a failure in
// an outage told before, told by the press as a line, 'N' the same told in
// a scope of the press's own work (an item's read-back), 'q' a question that
// carries the press's word), then the piece's, which begin only once the
// press's own work is over: 'o' the maker's server's outage beginning,
// 'b' a failure in its outage told before, 'r' a refusal. A '|' among the
// press's steps lets the piece run to its end there, before the steps after it.
struct beside_row {
    const char* press;
    const char* piece;
    std::vector<std::vector<std::string>> boxes;   // what each box names
    size_t lines = 0;
};

const char* const piece_outage = "The maker's server at 127.0.0.1:9 cannot be reached: the picture was not added.";
const char* const piece_refused = "The maker's server refused the picture (HTTP status 400).";
const char* const press_outage = "eBay at 127.0.0.1:9 cannot be reached: the item was not listed.";

void run_piece(char step)
{
    if (step == 'o') {
        const bool began = platform::server_unreachable("The maker's server", "127.0.0.1:9", "the picture was not added", "");
        throw platform::unreachable_error(piece_outage, {}, began);
    }
    if (step == 'b')
        throw platform::unreachable_error(piece_outage, {}, false);
    if (step == 'r')
        throw std::runtime_error(piece_refused);
}

}

// What a piece beside a press meets is part of the press's one word, which
// waits for it: an outage's box names both, a piece's line joins the
// press's box or is its one line, never beside the press's own line; once
// a question carried the press's word, what the piece meets is one line.
TEST(Outages, APieceBesideAPressIsPartOfItsOneWord)
{
    const std::vector<beside_row> table{
        {"", "o", {{piece_outage}}},
        {"O", "r", {{press_outage, piece_refused}}},
        {"O", "b", {{press_outage, piece_outage}}},
        {"", "b", {}, 1},
        {"L", "b", {}, 1},
        {"q", "o", {}, 1},
        {"q", "r", {}, 1},
        // The press's failure in an outage told before, beside the outage
        // the piece began: one box names both, whichever came first.
        {"|L", "o", {{piece_outage, press_outage}}},
        {"L", "o", {{piece_outage, press_outage}}},
        {"N", "o", {{piece_outage, press_outage}}},
    };
    for (const beside_row& row : table) {
        SCOPED_TRACE(std::string(row.press) + " / " + row.piece);
        platform::forget_outages();
        // The outages told before the press.
        if (std::string(row.piece) == "b")
            platform::server_unreachable("The maker's server", "127.0.0.1:9", "", "");
        if (std::string(row.press).find_first_of("LN") != std::string::npos)
            platform::server_unreachable("eBay", "127.0.0.1:9", "", "");
        notice_recorder notices;
        std::async(std::launch::async, [&] {
            platform::press_scope press;
            std::promise<void> own_work_over;
            std::thread piece([beside = platform::beside_press([&row, over = own_work_over.get_future().share()] {
                                   over.wait();
                                   run_piece(row.piece[0]);
                               })] { beside(); });
            for (const char* step = row.press; *step; ++step) {
                if (*step == 'O')
                    platform::server_unreachable("eBay", "127.0.0.1:9", "the item was not listed", "");
                else if (*step == 'L')
                    platform::tell_outage_failure(platform::unreachable_error(press_outage, {}, false));
                else if (*step == 'N') {
                    platform::press_scope inner;
                    platform::tell_outage_failure(platform::unreachable_error(press_outage, {}, false));
                }
                else if (*step == 'q')
                    EXPECT_EQ(platform::with_held_words("Listed."), "Listed.");
                else if (*step == '|') {
                    own_work_over.set_value();
                    piece.join();
                }
            }
            if (piece.joinable()) {
                own_work_over.set_value();
                piece.detach();
            }
        }).get();
        const auto [boxes, lines] = words_of(notices);
        EXPECT_EQ(lines, row.lines);
        ASSERT_EQ(boxes.size(), row.boxes.size()) << (boxes.empty() ? "" : boxes.front());
        for (size_t b = 0; b < boxes.size(); ++b)
            for (const std::string& named : row.boxes[b])
                EXPECT_NE(boxes[b].find(named), std::string::npos) << named << " is not in:\n" << boxes[b];
    }
    platform::forget_outages();
}
