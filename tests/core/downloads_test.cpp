/*
 * Tests the background downloads of the vehicles database and the users list, and the catalogue
 * reset. A true argument to get_vehicles or get_users starts a download without waiting; false
 * waits for the running download or starts one. Only one download runs at a time, and every
 * failure path must give that gate back, or later callers hang; testing_support::finishes guards
 * those calls. breaking_server sends cut-off replies, and loopback servers with held handlers keep
 * a download in flight. reset_database empties models, parts and tags but keeps the downloaded
 * vehicles and users.
 */
#include "support/waiting.h"
#include "catalogue_env.h"

#include "core/cataloguestores.h"
#include "core/modelstore.h"
#include "core/taglists.h"
#include "core/users.h"
#include "platform/outages.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A server that answers every request with the start of a reply that
// announces more than it sends, then closes the connection.
class breaking_server {
public:
    // Binds to loopback with port 0 from the zeroed address, so the system picks a free port;
    // getsockname then reads the port back.
    breaking_server()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            for (;;) {
                // accept fails once the destructor shuts the socket down, which ends the thread.
                int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0)
                    return;
                char buf[4096];
                std::string head;
                // Reads only up to the end of the request headers, or until the client hangs up.
                while (head.find("\r\n\r\n") == std::string::npos) {
                    ssize_t n = ::recv(c, buf, sizeof buf, 0);
                    if (n <= 0)
                        break;
                    head.append(buf, size_t(n));
                }
                // Announces 5000 bytes but sends only the start of a JSON object, then closes, so
                // the client sees a reply that breaks off.
                const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n{\"S\": {\"2005\": {";
                (void)!::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
                ++served;
                ::close(c);
            }
        });
    }
    // shutdown unblocks the pending accept, so the join can return.
    ~breaking_server()
    {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::atomic<int> served{0};

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

}

TEST(Vehicles, PrefetchThenParseDownloadsOnce)
{
    catalogue_env env;
    // The prefetch returns nullptr because nothing is parsed yet. The waiting call then parses,
    // and later calls of either kind return that same handle from a single GET.
    EXPECT_EQ(get_vehicles(true), nullptr);
    const vehicles_database db = get_vehicles(false);
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->is_object());
    EXPECT_EQ(db->at("S").at("2010").at("Honda").at("CBR600RR").at("").at("title"), "Honda CBR600RR");
    EXPECT_EQ(get_vehicles(true), db);   // parsed: no second download
    EXPECT_EQ(get_vehicles(false), db);
    EXPECT_EQ(env.received("GET", "/media/vehicles.json").size(), 1u);
    EXPECT_TRUE(env.notices.texts().empty());
}

TEST(Vehicles, WaiterGetsTheBodyOfTheRunningDownload)
{
    catalogue_env env;
    testing_support::loopback_server slow;
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> requests{0};
    // The handler blocks until released. The waiter must join this download instead of starting
    // its own, which requests == 1 confirms.
    slow.http().Get("/media/vehicles.json", [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
        res.set_content(R"({"A": {"2015": {}}})", "application/json");
    });
    slow.start();
    catalogue_env::point_at(slow.base_url());
    get_vehicles(true);
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        get_vehicles(false);
        returned = true;
    });
    std::this_thread::sleep_for(200ms);   // a blocked call has no condition to wait for: a while in which it must not return
    EXPECT_FALSE(returned);
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    waiter.join();
    EXPECT_TRUE(get_vehicles(false)->contains("A"));
    EXPECT_EQ(requests, 1);
}

TEST(Vehicles, ADatabaseInHandStaysWholeWhenTheDatabaseIsForgotten)
{
    catalogue_env env;
    // The handle the caller holds keeps its data after the stored database is forgotten.
    const vehicles_database db = get_vehicles(false);
    reset_vehicles_for_tests();
    EXPECT_TRUE(db->contains("S"));
}

TEST(Vehicles, RefusedDownloadReleasesTheGate)
{
    catalogue_env env;
    // Only the first request gets the 404, since the later synchronous download succeeds. The
    // failed prefetch leaves a notice and must release the gate.
    env.standin.server().script("GET", "/media/vehicles.json", {404, "gone", "text/plain", {}, 1});
    get_vehicles(true);
    vehicles_database db;
    EXPECT_TRUE(testing_support::finishes([&] { db = get_vehicles(false); }));
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->contains("S"));   // downloaded again, synchronously
    EXPECT_EQ(env.notices.texts(),
              (std::vector<std::string>{"The maker's server gave no usable answer: the vehicles were not loaded.\n"
                                        "(it does not know what was asked for)"}));
    EXPECT_EQ(env.received("GET", "/media/vehicles.json").size(), 2u);
}

TEST(Vehicles, TransportFailureReleasesTheGate)
{
    catalogue_env env;
    // Nothing listens at this address, so the prefetch fails in transport and the waiting call's
    // own download throws runtime_error.
    catalogue_env::point_at(testing_support::nowhere());
    get_vehicles(true);
    bool threw = false;
    EXPECT_TRUE(testing_support::finishes([&] {
        try {
            get_vehicles(false);
        } catch (const std::runtime_error&) {
            threw = true;
        }
    }));
    EXPECT_TRUE(threw);
    // The gate was given back on the way out of the failed synchronous download too.
    catalogue_env::point_at(env.standin.base_url());
    // A second synchronous call that still finishes shows that the thrown download also gave the
    // gate back.
    EXPECT_TRUE(testing_support::finishes([] { get_vehicles(false); }));
    EXPECT_TRUE(get_vehicles(false)->contains("S"));
}

TEST(Vehicles, ReplyThatBreaksOffIsDroppedAndFetchedAgain)
{
    catalogue_env env;
    breaking_server broken;
    catalogue_env::point_at(broken.base_url());
    // The prefetch and both waiting calls each reach the server (served == 3), so a cut-off body
    // is never cached.
    get_vehicles(true);
    EXPECT_TRUE(testing_support::finishes([] { EXPECT_THROW(get_vehicles(false), std::exception); }));
    EXPECT_TRUE(testing_support::finishes([] { EXPECT_THROW(get_vehicles(false), std::exception); }));
    // The broken body was never kept: each later call asked again.
    EXPECT_EQ(broken.served, 3);
    catalogue_env::point_at(env.standin.base_url());
    EXPECT_TRUE(get_vehicles(false)->contains("S"));
}

TEST(Vehicles, ThrowingPrefetchReleasesTheGate)
{
    catalogue_env env;
    // An unsupported scheme makes the prefetch throw invalid_argument at once. The next prefetch
    // must still be able to take the gate.
    catalogue_env::point_at("ftp://example.invalid");
    EXPECT_THROW(get_vehicles(true), std::invalid_argument);
    catalogue_env::point_at(env.standin.base_url());
    EXPECT_TRUE(testing_support::finishes([] { get_vehicles(true); }));
    EXPECT_TRUE(get_vehicles(false)->contains("S"));
}

TEST(Users, PrefetchThenWait)
{
    catalogue_env env;
    // The prefetch returns an empty map; the waiting call returns the server's 5 users, and a
    // later call makes no second request.
    EXPECT_TRUE(get_users(true).empty());
    auto users = get_users(false);
    ASSERT_EQ(users.size(), 5u);
    EXPECT_EQ(users.at(3).username, "moto_salvage_or");
    EXPECT_EQ(users.at(3).added, 412);
    EXPECT_EQ(users.at(3).deleted, 12);
    EXPECT_EQ(get_users(false).size(), 5u);
    EXPECT_EQ(env.received("GET", "/api/users/").size(), 1u);
}

TEST(Users, EveryFailureReleasesTheWaitersWithTheFailure)
{
    catalogue_env env;
    struct failing {
        const char* what;
        std::function<void()> arrange;
        bool prefetch_throws;
    };
    breaking_server broken;
    // Each case breaks the download a different way. The half-good reply fails as a whole because
    // its second entry lacks required members.
    const failing cases[] = {
        {"transport failure", [] { catalogue_env::point_at(testing_support::nowhere()); }, false},
        {"reply that breaks off", [&] { catalogue_env::point_at(broken.base_url()); }, false},
        {"unreadable reply",
         [&] {
             env.standin.server().script("GET", "/api/users/", {200, "<html>oops</html>", "text/html", {}});
         },
         false},
        {"half-good reply",
         [&] {
             env.standin.server().script(
                 "GET", "/api/users/",
                 {200, R"([{"id":1,"username":"a","added":1,"deleted":0},{"id":2}])", "application/json", {}});
         },
         false},
        {"prefetch that cannot be sent", [] { catalogue_env::point_at("not a url"); }, true},
    };
    // Each case starts from the working server and forgotten users. It then breaks one thing and
    // checks that the waiter throws instead of returning an empty map, and that the next download
    // recovers all 5 users.
    for (const auto& c : cases) {
        catalogue_env::point_at(env.standin.base_url());
        reset_users_for_tests();
        c.arrange();
        if (c.prefetch_throws)
            EXPECT_THROW(get_users(true), std::invalid_argument) << c.what;
        else
            get_users(true);
        // The waiter gets the failure, never a server without users; nothing
        // half-read is kept.
        bool thrown = false;
        EXPECT_TRUE(testing_support::finishes([&] {
            try {
                get_users(false);
            } catch (const std::exception&) {
                thrown = true;
            }
        })) << c.what;
        EXPECT_TRUE(thrown) << c.what;
        env.standin.server().clear_scripts();
        catalogue_env::point_at(env.standin.base_url());
        EXPECT_EQ(get_users(false).size(), 5u) << c.what;
    }
    platform::forget_outages();
}

TEST(Users, WaitWithoutPrefetchStartsTheDownload)
{
    catalogue_env env;
    std::map<int, user> users;
    // Without a prefetch, the waiting call starts the download itself and must not block on a gate
    // nobody holds.
    EXPECT_TRUE(testing_support::finishes([&] { users = get_users(false); }));
    EXPECT_EQ(users.size(), 5u);
}

TEST(CatalogueReset, EmptiesTheCataloguesOnly)
{
    catalogue_env env;
    get_models();
    get_tag_list("conditions");
    get_vehicles(false);
    get_users(true);
    get_users(false);
    {
        // An empty part is added so that the empty list after the reset shows it was cleared, not
        // merely never filled.
        part_store().locked()->list.emplace_back();
    }
    reset_database();
    {
        EXPECT_TRUE(model_store().locked()->list.empty());
        EXPECT_TRUE(part_store().locked()->list.empty());
        EXPECT_TRUE(tag_store().locked()->empty());
    }
    // Received requests are cleared so the check below proves that vehicles and users survived the
    // reset without being downloaded again, while models and conditions were each fetched once
    // more.
    env.standin.server().clear_received();
    EXPECT_TRUE(get_vehicles(false)->contains("S"));
    EXPECT_EQ(get_users(false).size(), 5u);
    EXPECT_TRUE(env.standin.server().received().empty());
    get_models();
    get_tag_list("conditions");
    EXPECT_EQ(env.received("GET", "/models.json").size(), 1u);
    EXPECT_EQ(env.received("GET", "/conditions.json").size(), 1u);
}

// The reset does not wait for the server (the load holds no lock meanwhile:
// a reset's completion runs on the GUI thread), and what the load brings
// from before the reset is not kept.
TEST(CatalogueReset, ALoadInProgressKeepsNothingFromBeforeTheReset)
{
    catalogue_env env;
    testing_support::loopback_server slow;
    std::promise<void> entered;
    std::promise<void> release;
    auto released = release.get_future().share();
    // The handler signals entry, then holds the load open until released, so the reset runs while
    // the load is mid-flight.
    slow.http().Get("/models.json", [&](const httplib::Request&, httplib::Response& res) {
        entered.set_value();
        released.wait();
        res.set_content(R"([{"make":"A","keywords":"","title":"A","submodels":[],"builtin":true,"hidden":false}])",
                        "application/json");
    });
    slow.start();
    catalogue_env::point_at(slow.base_url());
    std::thread loader([] { get_models(); });
    entered.get_future().wait();
    std::atomic<bool> reset_done{false};
    std::thread resetter([&] {
        reset_database();
        reset_done = true;
    });
    // The reset must finish while the server is still held. After release, the load's pre-reset
    // result must not reach the model store.
    EXPECT_TRUE(testing_support::eventually([&] { return reset_done.load(); })) << "the reset waited for the server";
    release.set_value();
    loader.join();
    resetter.join();
    EXPECT_TRUE(model_store().locked()->list.empty());
}
