// Network camera polling against the stand-in's network camera.
#include "pictures/ccapipolling.h"

#include "platform/knownfolders.h"
#include "pictures/picturefiles.h"
#include "support/loopback.h"
#include "support/tempsettings.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <filesystem>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;
using testing_support::read_file;

namespace {

const char* const polling = "/ccapi/ver100/event/polling";

// A picture the camera takes: a JPEG of its own for each n.
std::string shot(int n)
{
    return picture_files::jpeg_bytes(picture_files::quarters(8 + n, 8));
}

class NetworkCamera : public ::testing::Test {
protected:
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    testing_support::standin_fixture standin;
    std::string photos;
    std::mutex mutex;
    std::vector<std::string> added;
    clock_type::time_point last_added;
    std::shared_ptr<std::atomic<bool>> running;

    void SetUp() override
    {
        photos = platform::photos_folder();
        ASSERT_TRUE(platform::create_folders(photos));
        standin.server().put("camera hold ms", "300");
    }

    void TearDown() override
    {
        std::weak_ptr<std::atomic<bool>> chain = running;
        if (running)
            stop();
        // The chain's requests hold its flag until they have ended.
        EXPECT_TRUE(wait_until([&] { return chain.expired(); }));
    }

    ccapi_target target() const { return {"127.0.0.1", standin.port()}; }

    void start()
    {
        running = start_ccapi_feed(target(), {photos, [this](const std::string& path) {
                                                  std::lock_guard lock(mutex);
                                                  added.push_back(path);
                                                  last_added = clock_type::now();
                                              }});
        ASSERT_TRUE(running);
    }

    void stop()
    {
        stop_ccapi_feed(running, target());
        running.reset();
    }

    // "Shoots" a picture on the stand-in's camera; returns the announced address.
    std::string shoot(const std::string& query, const std::string& bytes)
    {
        httplib::Client cli("127.0.0.1", standin.port());
        auto res = cli.Post(("/standin/camera/shoot?" + query).c_str(), bytes, "image/jpeg");
        return res ? res->body : std::string();
    }

    std::vector<std::string> added_now()
    {
        std::lock_guard lock(mutex);
        return added;
    }

    size_t count(const std::string& method, const std::string& path)
    {
        size_t n = 0;
        for (const auto& r : standin.server().received(path))
            n += r.method == method;
        return n;
    }

    template <class F>
    bool wait_until(F done)
    {
        return testing_support::eventually(done);
    }
};

}

TEST_F(NetworkCamera, ThreePicturesThenTheNextPoll)
{
    // The camera answers at once, so each poll is recorded as it arrives.
    standin.server().put("camera hold ms", "0");
    shoot("name=IMG_0001.JPG", shot(1));
    shoot("name=IMG_0002.JPG", shot(2));
    shoot("name=IMG_0003.JPG", shot(3));
    start();
    ASSERT_TRUE(wait_until([&] { return added_now().size() == 3; }));
    auto got = added_now();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{photos + "/IMG_0001.JPG", photos + "/IMG_0002.JPG",
                                             photos + "/IMG_0003.JPG"}));
    EXPECT_EQ(read_file(photos + "/IMG_0002.JPG"), shot(2));

    // The next poll waits 200 ms after the last picture was handed over.
    // The program's own delay is what is checked: only a look taken before it ends counts.
    std::this_thread::sleep_until(last_added + 150ms);
    const size_t polls_before_the_delay = count("GET", polling);
    if (clock_type::now() < last_added + 200ms) {
        EXPECT_EQ(polls_before_the_delay, 1u);
    }
    ASSERT_TRUE(wait_until([&] { return count("GET", polling) >= 2; }));

    // A picture shot later arrives through a later poll, under a name of its
    // own when the camera repeats one.
    shoot("name=IMG_0001.JPG", shot(4));
    ASSERT_TRUE(wait_until([&] { return added_now().size() == 4; }));
    EXPECT_EQ(added_now().back(), photos + "/IMG_0001 (2).JPG");
    EXPECT_EQ(read_file(photos + "/IMG_0001.JPG"), shot(1));
    EXPECT_TRUE(notices.texts().empty());
}

TEST(NetworkCameraNotACamera, AnAddressThatAnswersAsSomethingElseIsToldOnceAndPolledOn)
{
    // A mistyped host that is a web server: its page, a refusal, JSON that is
    // no camera's. Each address is told once in the run, not once per page,
    // and the polling goes on (the camera may still come).
    const struct {
        int status;
        const char* body;
        const char* type;
    } replies[] = {
        {404, "<html>Not Found</html>", "text/html"},
        {200, "<html>a web site</html>", "text/html"},
        {200, "[1, 2]", "application/json"},
        {401, "", "text/plain"},
    };
    testing_support::temp_home home;
    for (const auto& reply : replies) {
        SCOPED_TRACE(std::to_string(reply.status) + " " + reply.body);
        testing_support::notice_recorder notices;
        testing_support::standin_fixture standin;
        standin.server().script("GET", polling, {reply.status, reply.body, reply.type, {}, -1});
        const ccapi_target target{"127.0.0.1", standin.port()};
        const std::string told = "The address 127.0.0.1:" + std::to_string(standin.port()) +
                                 " answers, but not as a network camera. Check the settings \"CCAPI Host\" and "
                                 "\"CCAPI Port\".";
        for (int page = 0; page < 2; ++page) {
            auto feed = start_ccapi_feed(target, {platform::photos_folder(), {}});
            ASSERT_TRUE(testing_support::eventually([&] {
                return standin.server().received(polling).size() >= size_t(2 + 2 * page);
            }));
            stop_ccapi_feed(feed, target);
            std::weak_ptr<std::atomic<bool>> chain = feed;
            feed.reset();
            ASSERT_TRUE(testing_support::eventually([&] { return chain.expired(); }));
        }
        EXPECT_EQ(notices.texts(), std::vector<std::string>{told});
    }
}

TEST_F(NetworkCamera, StopDuringAPendingPollSendsDeleteAndAddsNothingLate)
{
    standin.server().put("camera hold ms", "1500");
    start();
    ASSERT_TRUE(wait_until([&] { return count("GET", polling) == 1; }));   // the poll is now held by the camera
    stop();
    ASSERT_TRUE(wait_until([&] { return count("DELETE", polling) == 1; }));
    // The held poll now answers with a new picture.
    shoot("name=IMG_0009.JPG", shot(9));
    std::this_thread::sleep_for(1500ms);   // an absence has no condition: past the camera's hold, nothing may arrive
    EXPECT_TRUE(added_now().empty());
    EXPECT_TRUE(standin.server().received("/ccapi/ver100/contents/card1/100PICTS/IMG_0009.JPG").empty());
    EXPECT_EQ(count("GET", polling), 1u);
    EXPECT_TRUE(fs::is_empty(photos));
}

TEST_F(NetworkCamera, ContentIsFetchedFromTheConfiguredCameraOnly)
{
    testing_support::loopback_server foreign;
    std::atomic<int> foreign_requests{0};
    foreign.http().Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++foreign_requests;
        res.set_content("foreign", "image/jpeg");
    });
    foreign.start();
    const std::string standin_base = standin.base_url();
    shoot("name=F.JPG&address=" + httplib::detail::encode_query_param(foreign.base_url() +
                                                              "/ccapi/ver100/contents/card1/100PICTS/F.JPG"),
          shot(1));
    shoot("name=P&address=" + httplib::detail::encode_query_param(standin_base + "/standin/secret"), "outside /ccapi/");
    shoot("name=M&address=" + httplib::detail::encode_query_param(standin_base + "/ccapi/ver100/missing/M.JPG"), "");
    start();
    ASSERT_TRUE(wait_until([&] { return added_now().size() == 1; }));
    EXPECT_EQ(added_now()[0], photos + "/F.JPG");
    EXPECT_EQ(read_file(photos + "/F.JPG"), shot(1));
    EXPECT_EQ(foreign_requests, 0);
    EXPECT_TRUE(standin.server().received("/standin/secret").empty());

    // The failed download (404) still lets the feed go on.
    ASSERT_TRUE(wait_until([&] { return count("GET", polling) >= 2; }));
    shoot("name=G.JPG", shot(2));
    ASSERT_TRUE(wait_until([&] { return added_now().size() == 2; }));
    foreign.stop();
}

TEST_F(NetworkCamera, EmptyHostStartsNothing)
{
    EXPECT_EQ(start_ccapi_feed({"", standin.port()}, {photos, [](const std::string&) {}}), nullptr);
    stop_ccapi_feed(nullptr, target());
    std::this_thread::sleep_for(200ms);   // an absence has no condition: a while for a request that must not come
    EXPECT_TRUE(standin.server().received().empty());
}

TEST(NetworkCameraAddresses, OnlyPathsUnderCcapiAreFetched)
{
    struct { const char* address; const char* path; } table[] = {
        {"http://192.168.1.2:8080/ccapi/ver100/contents/sd/100PICTS/IMG_1.JPG",
         "/ccapi/ver100/contents/sd/100PICTS/IMG_1.JPG"},
        {"http://evil.example:80/ccapi/ver110/contents/a.jpg?kind=main", "/ccapi/ver110/contents/a.jpg?kind=main"},
        {"/ccapi/ver100/contents/b.jpg", "/ccapi/ver100/contents/b.jpg"},
        {"http://camera/etc/passwd", nullptr},
        {"http://camera/ccapi", nullptr},
        {"http://camera/ccapi/../admin", nullptr},
        {"http://camera/ccapi/%2e%2E/admin", nullptr},
        {"http://camera/ccapi/a%2Fb", nullptr},
        {"http://camera", nullptr},
        {"ccapi/ver100/x.jpg", nullptr},
        {"", nullptr},
    };
    for (const auto& row : table) {
        auto path = ccapi_content_path(row.address);
        if (row.path)
            EXPECT_EQ(path.value_or("<refused>"), row.path) << row.address;
        else
            EXPECT_FALSE(path) << row.address;
    }
}

namespace {

// A network camera on loopback that the test puts to sleep and wakes: asleep,
// it takes each connection and drops it at once (counted); awake, it is a
// camera with one new picture to announce.
class sleepy_camera {
public:
    sleepy_camera()
    {
        // Asleep and awake, the camera binds its port over the connections
        // its other self left in TIME_WAIT.
        awake_.set_socket_options([](socket_t s) { testing_support::share_held_port(s); });
        awake_.Get(polling, [this](const httplib::Request&, httplib::Response& res) {
            const bool first = !announced_.exchange(true);
            res.set_content(first ? R"({"addedcontents":["/ccapi/ver100/contents/card1/100PICTS/WOKE.JPG"]})" : "{}",
                            "application/json");
        });
        awake_.Get("/ccapi/ver100/contents/card1/100PICTS/WOKE.JPG",
                   [](const httplib::Request&, httplib::Response& res) { res.set_content(shot(5), "image/jpeg"); });
        awake_.Delete(polling, [this](const httplib::Request&, httplib::Response&) { ++deletes_; });
    }
    ~sleepy_camera()
    {
        wake_up_stop();
        fall_asleep_stop();
    }

    int port() const { return port_; }
    int dropped() const { return dropped_; }
    int deletes() const { return deletes_; }

    void sleep()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        testing_support::share_held_port(listener_);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The camera keeps its port through its naps; the test holds it, so
        // nothing else on the machine takes it while the camera wakes.
        a.sin_port = htons(uint16_t(port_));
        ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << "port " << port_;
        ASSERT_EQ(::listen(listener_, 8), 0);
        asleep_ = std::thread([this] {
            for (;;) {
                const int fd = ::accept(listener_, nullptr, nullptr);
                if (fd < 0)
                    return;
                ++dropped_;
                ::close(fd);
            }
        });
    }

    void wake_up()
    {
        fall_asleep_stop();
        ASSERT_TRUE(awake_.bind_to_port("127.0.0.1", port_));
        serving_ = std::thread([this] { awake_.listen_after_bind(); });
        // Connections wait in the queue of the bound port until it serves.
    }

    void fall_asleep_stop()
    {
        if (listener_ >= 0) {
            ::shutdown(listener_, SHUT_RDWR);
            ::close(listener_);
            listener_ = -1;
        }
        if (asleep_.joinable())
            asleep_.join();
    }

    void wake_up_stop()
    {
        if (serving_.joinable()) {
            awake_.stop();
            serving_.join();
        }
    }

private:
    httplib::Server awake_;
    std::atomic<bool> announced_{false};
    std::atomic<int> dropped_{0};
    std::atomic<int> deletes_{0};
    int port_ = testing_support::unused_port();
    int listener_ = -1;
    std::thread asleep_;
    std::thread serving_;
};

}

TEST(NetworkCameraRetry, PausesGrowWithEachFailureUpToHalfAMinute)
{
    const int expected[] = {1000, 1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (int failures = 0; failures < int(std::size(expected)); ++failures)
        EXPECT_EQ(ccapi_retry_pause_ms(failures), expected[failures]) << failures;
    EXPECT_EQ(ccapi_retry_pause_ms(1000), 30000);
}

TEST_F(NetworkCamera, ASleepingCameraIsPolledAgainWithoutAWordAndItsPicturesArrive)
{
    sleepy_camera camera;
    camera.sleep();
    running = start_ccapi_feed({"127.0.0.1", camera.port()}, {photos, [this](const std::string& path) {
                                                                  std::lock_guard lock(mutex);
                                                                  added.push_back(path);
                                                              }});
    ASSERT_TRUE(wait_until([&] { return camera.dropped() >= 2; }));
    camera.wake_up();
    ASSERT_TRUE(wait_until([&] { return added_now().size() == 1; }));
    EXPECT_EQ(read_file(photos + "/WOKE.JPG"), shot(5));

    // Asleep again when the page closes: the DELETE fails without a word.
    camera.wake_up_stop();
    camera.sleep();
    const int before = camera.dropped();
    stop_ccapi_feed(running, {"127.0.0.1", camera.port()});
    running.reset();
    ASSERT_TRUE(wait_until([&] { return camera.dropped() > before; }));
    EXPECT_FALSE(notices.wait_for(1, 500));   // an absence has no condition: a while for a notice that must not come
    EXPECT_TRUE(notices.texts().empty());
}

TEST_F(NetworkCamera, ACameraThatNeverAnswersIsNamedOnceAfterTheBound)
{
    sleepy_camera camera;
    camera.sleep();
    const ccapi_target silent{"127.0.0.1", camera.port()};
    // Failures within the bound: not a word (a camera may sleep a while).
    running = start_ccapi_feed(silent, {photos, {}}, std::chrono::hours(1));
    ASSERT_TRUE(wait_until([&] { return camera.dropped() >= 2; }));
    EXPECT_TRUE(notices.texts().empty());
    stop_ccapi_feed(running, silent);
    running.reset();

    // Past the bound with no answer at all: said once, however many polls
    // fail after it.
    const int before = camera.dropped();
    running = start_ccapi_feed(silent, {photos, {}}, 0ms);
    ASSERT_TRUE(wait_until([&] { return camera.dropped() >= before + 3; }));
    EXPECT_EQ(notices.texts(), std::vector<std::string>{"The network camera at 127.0.0.1:" +
                                                        std::to_string(camera.port()) +
                                                        " does not answer. Check the settings \"CCAPI Host\" "
                                                        "and \"CCAPI Port\"."});
    stop_ccapi_feed(running, silent);
    running.reset();

    // The next listing page's feed to the same address: told once per run, not again.
    const int again = camera.dropped();
    running = start_ccapi_feed(silent, {photos, {}}, 0ms);
    ASSERT_TRUE(wait_until([&] { return camera.dropped() >= again + 2; }));
    EXPECT_EQ(notices.texts().size(), 1u);
    stop_ccapi_feed(running, silent);
    running.reset();
}

// A picture that does not come whole (the download breaks off, the camera
// refuses it, or sends bytes that are no picture) saves and adds nothing;
// the pictures of a burst that fail alike are told once, and the feed goes on.
TEST_F(NetworkCamera, APictureThatDoesNotComeWholeSavesNothingAndABurstIsToldOnce)
{
    enum class fault { cut, refused, no_picture };
    for (fault f : {fault::cut, fault::refused, fault::no_picture}) {
        SCOPED_TRACE(int(f));
        testing_support::notice_recorder told;
        testing_support::loopback_server camera;
        std::atomic<int> polls{0};
        camera.http().Get(polling, [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(++polls == 1 ? R"({"addedcontents":["/ccapi/ver100/contents/card1/100PICTS/A.JPG",)"
                                           R"("/ccapi/ver100/contents/card1/100PICTS/B.JPG"]})"
                                         : "{}",
                            "application/json");
        });
        camera.http().Get(R"(/ccapi/ver100/contents/card1/100PICTS/.*)", [f](const httplib::Request&, httplib::Response& res) {
            if (f == fault::refused) {
                res.status = 404;
                res.set_content("<html>Not Found</html>", "text/html");
            } else if (f == fault::no_picture) {
                res.set_content("\xff\xd8\xff\xe0 these bytes are no picture", "image/jpeg");
            } else {
                // 4000 bytes announced, 1000 sent, then the connection goes.
                res.set_content_provider(4000, "image/jpeg", [](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset > 0)
                        return false;
                    const std::string part = shot(1).substr(0, 1000);
                    sink.write(part.data(), part.size());
                    return true;
                });
            }
        });
        camera.start();
        running = start_ccapi_feed({"127.0.0.1", camera.port()}, {photos, [this](const std::string& path) {
                                                                      std::lock_guard lock(mutex);
                                                                      added.push_back(path);
                                                                  }});
        // The feed goes on with the next poll once the burst has been handled.
        ASSERT_TRUE(wait_until([&] { return polls >= 2; }));
        ASSERT_EQ(told.texts().size(), 1u);
        EXPECT_EQ(told.texts()[0].rfind("The picture ", 0), 0u) << told.texts()[0];
        EXPECT_NE(told.texts()[0].find("is still on the camera's card"), std::string::npos) << told.texts()[0];
        EXPECT_TRUE(added_now().empty());
        EXPECT_TRUE(fs::is_empty(photos));
        stop();
        camera.stop();
    }
}

// Pictures of a burst that cannot be saved (the photos folder cannot be
// made) are told once, not once each; once a picture got through, the next
// failure is told again.
TEST_F(NetworkCamera, PicturesOfABurstThatCannotBeSavedAreToldOnce)
{
    standin.server().put("camera hold ms", "0");
    fs::remove_all(photos);
    testing_support::write_file(photos, "a file where the folder belongs");
    for (const char* name : {"name=IMG_0001.JPG", "name=IMG_0002.JPG", "name=IMG_0003.JPG"})
        shoot(name, shot(6));
    start();
    const auto fetched = [&](const char* name) {
        return !standin.server().received(std::string("/ccapi/ver100/contents/card1/100PICTS/") + name).empty();
    };
    ASSERT_TRUE(wait_until([&] { return fetched("IMG_0001.JPG") && fetched("IMG_0002.JPG") && fetched("IMG_0003.JPG"); }));
    ASSERT_TRUE(wait_until([&] { return count("GET", polling) >= 2; }));   // the burst has been handled
    ASSERT_EQ(notices.texts().size(), 1u);
    EXPECT_EQ(notices.texts()[0].rfind("The picture IMG_000", 0), 0u) << notices.texts()[0];
    EXPECT_TRUE(added_now().empty());

    fs::remove(photos);
    shoot("name=IMG_0004.JPG", shot(6));
    ASSERT_TRUE(wait_until([&] { return added_now().size() == 1; }));
    fs::remove_all(photos);
    testing_support::write_file(photos, "a file where the folder belongs");
    shoot("name=IMG_0005.JPG", shot(6));
    ASSERT_TRUE(notices.wait_for(2)) << "told again after a picture got through";
    EXPECT_EQ(notices.texts()[1], "The picture IMG_0005.JPG from the network camera could not be saved in " + photos + ".");
}

// A picture whose download ends after the page closed (the camera announced
// it once, and will not again) is saved and handed over all the same: the
// page's adder tells the seller it is not part of the listing, as it tells a
// USB camera's or a phone's.
TEST_F(NetworkCamera, APictureWhoseDownloadEndsAfterThePageClosedIsSavedAndHandedOver)
{
    standin.server().put("camera hold ms", "0");
    const std::string late = "/ccapi/ver100/contents/card1/100PICTS/LATE.JPG";
    standin::scripted_reply picture;
    picture.body = shot(5);
    picture.content_type = "image/jpeg";
    standin.server().script("GET", late, picture);
    // The download's reply waits until the feed has stopped (or the deadline
    // passed, when the test failed before).
    struct gate {
        std::atomic<bool> reached{false}, open{false};
    };
    auto held = std::make_shared<gate>();
    standin.server().before_scripted_replies([held] {
        held->reached = true;
        testing_support::eventually([&] { return held->open.load(); });
    });
    start();
    shoot("name=LATE.JPG", shot(5));
    ASSERT_TRUE(wait_until([&] { return held->reached.load(); }));
    std::weak_ptr<std::atomic<bool>> chain = running;
    stop();
    held->open = true;
    EXPECT_TRUE(wait_until([&] { return chain.expired(); }));
    EXPECT_EQ(added_now(), std::vector<std::string>{photos + "/LATE.JPG"});
    EXPECT_TRUE(read_file(photos + "/LATE.JPG") == shot(5)) << "not saved whole";
    EXPECT_TRUE(notices.texts().empty());
    standin.server().before_scripted_replies({});
}
