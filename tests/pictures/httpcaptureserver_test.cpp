// The phone capture server against a test client on loopback: only this
// run's token path answers, only pictures are saved, never outside the photos
// folder, never over another file, and only whole files reach the photo list.
#include "pictures/httpcaptureserver.h"
#include "pictures/mobilecapturedlg.h"
#include "pictures/phoneupload.h"
#include "picturefiles.h"
#include "core/resources.h"
#include "platform/background.h"
#include "platform/localaddresses.h"
#include "platform/qrcode.h"
#include "platform/localserver.h"
#include "support/rawclient.h"
#include "support/tempsettings.h"
#include "support/waiting.h"
#include "qrdecode.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::parse_raw_reply;
using testing_support::raw_connection;
using testing_support::raw_exchange;
using testing_support::raw_get;
using testing_support::read_file;

namespace {

// Real pictures: the server decodes what it receives.
const std::string jpeg = picture_files::jpeg_bytes(picture_files::quarters(40, 30));
const std::string png = picture_files::png_bytes(picture_files::quarters(30, 20));

// Builds a one-part multipart body around the boundary BoUnD and always declares image/jpeg, so a
// PNG or text part tests whether the server judges by the bytes rather than the declared type.
// Passing another field name gives a form with no part called file. Cutting the last 12 bytes
// removes the closing delimiter line.
std::string form_body(const std::string& filename, const std::string& content, const std::string& field = "file")
{
    return "--BoUnD\r\nContent-Disposition: form-data; name=\"" + field + "\"; filename=\"" + filename +
           "\"\r\nContent-Type: image/jpeg\r\n\r\n" + content + "\r\n--BoUnD--\r\n";
}

// Content-Length always matches body.size(). The default Content-Type carries the boundary
// form_body uses, so a caller that passes another type, such as image/jpeg, sends a body the
// server cannot read as a form.
std::string post(const std::string& target, const std::string& body,
                 const std::string& type = "multipart/form-data; boundary=BoUnD")
{
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A capture server on a free loopback port writing into a folder of its own,
// with the paths its callback received.
struct capture_fixture {
    testing_support::temp_home home;
    // Lives under the temporary home, and the server is left to create it. files() tolerates its
    // absence, and the blocked-folder test relies on that creation failing.
    std::string folder = home.path() + "/photos";
    // Guards handed, because the callback can run on a server thread while the test reads paths().
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> handed;
    // Declared last so it is built after folder, mutex and handed, which with_folder and the
    // callback use. Being destroyed first, it stops before the vector it fills goes away.
    HttpCaptureServer server;

    // Options default to quick(). with_folder keeps any folder the test set, such as the blocked
    // path, and fills in the fixture's own folder only when the field is empty.
    explicit capture_fixture(capture_server_options o = quick())
        : server([this](const std::string& path) { hand(path); }, with_folder(std::move(o)))
    {
    }

    // Port 0 lets the system pick a free port, which tests read back through server.port() after
    // start(). The short deadlines let a connection be cut for 400 ms of silence or 1.5 s in all,
    // so tests about cut connections finish quickly.
    static capture_server_options quick()
    {
        capture_server_options o;
        o.host = "127.0.0.1";
        o.port = 0;
        o.read_timeout = 400ms;
        o.request_timeout = 1500ms;
        return o;
    }

    capture_server_options with_folder(capture_server_options o)
    {
        if (o.folder.empty())
            o.folder = folder;
        return o;
    }

    void hand(const std::string& path)
    {
        std::lock_guard lock(mutex);
        handed.push_back(path);
        changed.notify_all();
    }

    // Returns a copy taken under the lock, so a comparison cannot race a later hand-over.
    std::vector<std::string> paths()
    {
        std::lock_guard lock(mutex);
        return handed;
    }

    // The only path that answers, for example "/" plus the 32 hex characters plus "/". token()
    // returns the same string for the whole run, so every call gives the same page.
    std::string page() const { return "/" + HttpCaptureServer::token() + "/"; }

    // An empty target means the token page. Only the status comes back, so a test that needs the
    // reply body calls raw_exchange itself.
    int upload(const std::string& filename, const std::string& content, const std::string& target = {})
    {
        return parse_raw_reply(raw_exchange(server.port(), post(target.empty() ? page() : target,
                                                                form_body(filename, content))))
            .status;
    }

    // Yields bare file names, not paths. If nothing created the folder, it yields an empty set
    // instead of throwing.
    std::set<std::string> files() const
    {
        std::set<std::string> out;
        if (fs::is_directory(folder))
            for (const auto& e : fs::directory_iterator(folder))
                out.insert(e.path().filename().string());
        return out;
    }
};

}

TEST(PhoneCapture, TokenIsLongRandomAndTheSameAllRun)
{
    const std::string& token = HttpCaptureServer::token();
    EXPECT_EQ(token.size(), 32u);   // 128 bits
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The same address on a second call shows the token is one stored string for the run, not
    // regenerated on each call.
    EXPECT_EQ(&HttpCaptureServer::token(), &token);
}

TEST(PhoneCapture, OnlyTheTokenPathAnswers)
{
    capture_fixture f;
    ASSERT_TRUE(f.server.start()) << f.server.failure();
    EXPECT_TRUE(f.server.running());
    // The shown address joins the given host, the port actually bound and the token page.
    EXPECT_EQ(f.server.address_for("192.0.2.7"),
              "http://192.0.2.7:" + std::to_string(f.server.port()) + "/" + HttpCaptureServer::token() + "/");

    const auto page = parse_raw_reply(raw_get(f.server.port(), f.page()));
    EXPECT_EQ(page.status_line, "HTTP/1.0 200 OK");
    // The page is the bundled HTML resource, byte for byte.
    EXPECT_EQ(page.body, load_resource("HTML", 157));
    EXPECT_NE(page.body.find("<title>Partwright Capture</title>"), std::string::npos);
    EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");

    std::string other = HttpCaptureServer::token();
    // Flipping only the first character always gives a different token of the same length: a
    // leading '0' becomes '1', and anything else becomes '0'.
    other[0] = other[0] == '0' ? '1' : '0';
    // Near misses that must all fail: the root, a file name, a token one character off, extra text
    // after the page, a dotted escape, and a 31-character prefix of the token. Each gets 404 for a
    // GET and for an upload.
    for (const std::string& target : std::vector<std::string>{"/", "/index.html", "/" + other + "/", f.page() + "x",
                                     f.page() + "../", "/" + HttpCaptureServer::token().substr(0, 31) + "/"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(parse_raw_reply(raw_get(f.server.port(), target)).status, 404);
        EXPECT_EQ(f.upload("a.jpg", jpeg, target), 404);
    }
    EXPECT_TRUE(f.files().empty());
    EXPECT_TRUE(f.paths().empty());

    // Stopping an idle server is prompt and frees the port's server.
    const auto before = std::chrono::steady_clock::now();
    f.server.stop();
    // The stop must return within a second although nothing is connected to wake the accepting
    // thread.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_FALSE(f.server.running());
}

TEST(PhoneCapture, AnUploadWithoutTheTokenIsRefusedBeforeItsBodyIsRead)
{
    // Deadlines far beyond the test's wait: a server that read the 40 MB
    // body first would leave the request unanswered.
    capture_server_options o = capture_fixture::quick();
    o.read_timeout = 120s;
    o.request_timeout = 240s;
    capture_fixture f(o);
    ASSERT_TRUE(f.server.start());
    std::string other = HttpCaptureServer::token();
    other[0] = other[0] == '0' ? '1' : '0';
    for (const std::string& target : std::vector<std::string>{"/", "/" + other + "/"}) {
        SCOPED_TRACE(target);
        raw_connection tokenless(f.server.port());
        ASSERT_TRUE(tokenless.connected());
        // Announces 41943040 bytes (40 × 1024 × 1024) but sends only the first boundary line. A
        // 404 can therefore come only from the head, before any body arrives.
        ASSERT_TRUE(tokenless.send("POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                   "Content-Type: multipart/form-data; boundary=BoUnD\r\n"
                                   "Content-Length: 41943040\r\n\r\n--BoUnD\r\n"));
        std::string reply;
        // Waits for the server to close, keeping what it wrote so that the status can be parsed.
        EXPECT_TRUE(tokenless.closed_within(30s, &reply));
        EXPECT_EQ(parse_raw_reply(reply).status, 404) << reply;
    }
    EXPECT_TRUE(f.files().empty());
}

TEST(PhoneCapture, ClosingWhileAPictureIsCheckedWaitsForNothing)
{
    // The check holds until the test lets it go (or a while, so that a
    // close that waited for it fails instead of hanging).
    std::mutex mutex;
    std::condition_variable changed;
    bool checking = false, released = false;
    capture_server_options o = capture_fixture::quick();
    o.read_timeout = 20s;
    o.request_timeout = 40s;
    // The check marks itself as started and wakes the test. It then blocks until released, or for
    // at most 15 s, and accepts the picture.
    o.picture_usable = [&](const std::string&) {
        std::unique_lock lock(mutex);
        checking = true;
        changed.notify_all();
        changed.wait_for(lock, 15s, [&] { return released; });
        return true;
    };
    testing_support::temp_home home;
    o.folder = home.path() + "/photos";
    std::atomic<int> handed{0};
    // Held in a unique_ptr so that reset() destroys the server while the check is still blocked.
    auto server = std::make_unique<HttpCaptureServer>([&](const std::string&) { ++handed; }, o);
    ASSERT_TRUE(server->start());
    const int port = server->port();
    std::thread phone([&] {
        // The phone's upload runs on its own thread with a 30 s limit, because it stays blocked in
        // the check until the test releases it.
        raw_exchange(port, post("/" + HttpCaptureServer::token() + "/", form_body("held.jpg", jpeg)), 30s);
    });
    {
        std::unique_lock lock(mutex);
        // Closing must begin only once the check is really underway.
        ASSERT_TRUE(changed.wait_for(lock, 30s, [&] { return checking; }));
    }
    server.reset();   // the page closes
    bool still_checking;
    {
        std::lock_guard lock(mutex);
        still_checking = !released;
        released = true;
    }
    changed.notify_all();
    EXPECT_TRUE(still_checking) << "the close waited for the check";
    phone.join();
    // Even though the server was destroyed mid-check, the held picture is still handed over
    // exactly once, after the background work drains.
    platform::wait_for_background_work();
    EXPECT_EQ(handed, 1);
}

TEST(PhoneCapture, JpegUploadLandsInThePhotosFolderAndReachesThePhotoList)
{
    capture_fixture f;
    ASSERT_TRUE(f.server.start());
    // The phone's own file name is kept when it already fits the picture's kind.
    const auto reply = parse_raw_reply(raw_exchange(f.server.port(), post(f.page(), form_body("IMG_0001.JPG", jpeg))));
    EXPECT_EQ(reply.status, 200);
    // A successful upload answers with the capture page again, not with a separate result page.
    EXPECT_EQ(reply.body, load_resource("HTML", 157));
    EXPECT_EQ(f.files(), std::set<std::string>{"IMG_0001.JPG"});
    // Exactly the picture's bytes, without the form's closing delimiter.
    EXPECT_EQ(read_file(f.folder + "/IMG_0001.JPG"), jpeg);
    // The callback receives the full path inside the photos folder.
    EXPECT_EQ(f.paths(), std::vector<std::string>{f.folder + "/IMG_0001.JPG"});

    // The page's own form, as a phone's browser sends it, to the address
    // without the trailing slash as well.
    EXPECT_EQ(f.upload("shot.png", png, "/" + HttpCaptureServer::token()), 200);
    EXPECT_EQ(read_file(f.folder + "/shot.png"), png);
    // One hand-over per saved picture, so the second upload makes two.
    EXPECT_EQ(f.paths().size(), 2u);
}

TEST(PhoneCapture, RefusedUploadsSaveNothing)
{
    capture_fixture f([] {
        capture_server_options o = capture_fixture::quick();
        // A 64 KiB cap, so that the first row's roughly 70 KiB body is over it.
        o.max_body_bytes = 64 * 1024;
        return o;
    }());
    ASSERT_TRUE(f.server.start());
    const std::string body = form_body("a.jpg", jpeg);
    struct row {
        const char* what;
        std::string request;
        int status;
    };
    // By status: 413 means over the cap, 415 means the part is not a whole decodable picture
    // (text, HTML, empty or truncated), 400 means the form itself is wrong, and 411 means no
    // usable Content-Length. A misspelled header name counts as no header at all.
    const row rows[] = {
        {"oversize body", post(f.page(), form_body("big.jpg", jpeg + std::string(70 * 1024, 'x'))), 413},
        {"text posing as a picture", post(f.page(), form_body("a.jpg", "GET / HTTP/1.0\r\n\r\n")), 415},
        {"HTML", post(f.page(), form_body("a.jpg", "<html><script>alert(1)</script></html>")), 415},
        {"empty part", post(f.page(), form_body("a.jpg", "")), 415},
        {"picture cut short", post(f.page(), form_body("a.jpg", jpeg.substr(0, jpeg.size() / 2))), 415},
        {"no part called file", post(f.page(), form_body("a.jpg", jpeg, "picture")), 400},
        {"not a form", post(f.page(), jpeg, "image/jpeg"), 400},
        {"form without closing delimiter", post(f.page(), body.substr(0, body.size() - 12)), 400},
        {"no Content-Length", "POST " + f.page() + " HTTP/1.0\r\nContent-Type: multipart/form-data; "
                                                   "boundary=BoUnD\r\n\r\n" + body, 411},
        {"damaged Content-Length", "POST " + f.page() + " HTTP/1.1\r\nContent-Type: multipart/form-data; "
                                   "boundary=BoUnD\r\nContent-Lenght: " + std::to_string(body.size()) +
                                   "\r\n\r\n" + body, 411},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(parse_raw_reply(raw_exchange(f.server.port(), r.request)).status, r.status);
    }
    EXPECT_TRUE(f.files().empty());
    EXPECT_TRUE(f.paths().empty());
}

TEST(PhoneCapture, HostileFileNameStaysInsideThePhotosFolder)
{
    capture_fixture f;
    ASSERT_TRUE(f.server.start());
    // Directory parts of the name are dropped, so the file lands in the folder and the upload
    // still succeeds.
    EXPECT_EQ(f.upload("../../x.jpg", jpeg), 200);
    EXPECT_EQ(f.files(), std::set<std::string>{"x.jpg"});
    EXPECT_FALSE(fs::exists(f.home.path() + "/x.jpg"));
    // Checks both the home directory and its parent, the places the two "../" steps would reach.
    EXPECT_FALSE(fs::exists(fs::path(f.home.path()).parent_path() / "x.jpg"));
    EXPECT_EQ(f.paths(), std::vector<std::string>{f.folder + "/x.jpg"});
}

TEST(PhoneCapture, SavedNamesAreMadeByTheServer)
{
    struct row {
        const char* received;
        picture_kind kind;
        const char* saved;
    };
    // These rows show the naming rules. Directory parts are dropped for both slash kinds. An
    // extension that does not match the kind is replaced or added, while a matching one keeps its
    // case. A leading dot is removed, and a name with nothing left becomes empty. Each other
    // disallowed byte, including each byte of a UTF-8 letter, becomes '_', while a newline is
    // removed outright.
    const row rows[] = {
        {"IMG_0001.JPG", picture_kind::jpeg, "IMG_0001.JPG"},
        {"photo.jpeg", picture_kind::jpeg, "photo.jpeg"},
        {"../../x.jpg", picture_kind::jpeg, "x.jpg"},
        {"..\\..\\windows\\y.jpg", picture_kind::jpeg, "y.jpg"},
        {"/etc/passwd", picture_kind::jpeg, "passwd.jpg"},
        {"x.exe", picture_kind::jpeg, "x.jpg"},
        {"x.jpg", picture_kind::png, "x.png"},
        {"scan.TIFF", picture_kind::tiff, "scan.TIFF"},
        {".bashrc", picture_kind::png, "bashrc.png"},
        {"...", picture_kind::jpeg, ""},
        {"", picture_kind::jpeg, ""},
        {"a;rm -rf *|$(x)`y`.jpg", picture_kind::jpeg, "a_rm -rf ____x__y_.jpg"},
        {"caf\xc3\xa9 \"1\".gif", picture_kind::gif, "caf__ _1_.gif"},
        {"x.j\npg", picture_kind::jpeg, "x.jpg"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.received);
        EXPECT_EQ(received_picture_name(r.received, r.kind), r.saved);
    }
    // The stem is cut to 100 characters before the extension is added, so 300 'a's become 100 'a's
    // plus ".jpg".
    EXPECT_EQ(received_picture_name(std::string(300, 'a') + ".jpg", picture_kind::jpeg), std::string(100, 'a') + ".jpg");

    // The kind comes from leading signature bytes, not the name. A RIFF container holding WAVE is
    // none, and two JPEG start bytes with nothing after them are also none.
    const std::pair<std::string, picture_kind> signatures[] = {
        {jpeg, picture_kind::jpeg},
        {png, picture_kind::png},
        {"GIF89a....", picture_kind::gif},
        {std::string("II*\0", 4) + "tiff", picture_kind::tiff},
        {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), picture_kind::webp},
        {"BM" + std::string(60, '\0'), picture_kind::bmp},
        {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), picture_kind::none},
        {"\xff\xd8", picture_kind::none},
        {"hello", picture_kind::none},
        {"", picture_kind::none},
    };
    for (const auto& [bytes, kind] : signatures)
        EXPECT_EQ(picture_kind_of(bytes), kind) << bytes;
}

TEST(PhoneCapture, UploadsInTheSameSecondNeverOverwriteEachOther)
{
    testing_support::temp_home home;
    const std::string folder = home.path() + "/photos";
    const std::time_t now = 1700000000;
    const std::string second = jpeg + "2", third = jpeg + "3", fourth = jpeg + "4";
    EXPECT_EQ(save_received_picture(folder, "a.jpg", jpeg, now).path, folder + "/a.jpg");
    // A taken name is not overwritten. The copy is saved under the given time in seconds, with the
    // picture's extension.
    EXPECT_EQ(save_received_picture(folder, "a.jpg", second, now).path, folder + "/1700000000.jpg");
    // An empty name goes straight to the time-based name. Since that plain name is taken, a "-1"
    // suffix is added.
    EXPECT_EQ(save_received_picture(folder, "", third, now).path, folder + "/1700000000-1.jpg");
    // Even a received name that equals a taken time-based name moves on to the next free suffix,
    // here -2.
    EXPECT_EQ(save_received_picture(folder, "1700000000-1.jpg", fourth, now).path, folder + "/1700000000-2.jpg");
    EXPECT_EQ(read_file(folder + "/a.jpg"), jpeg);
    EXPECT_EQ(read_file(folder + "/1700000000.jpg"), second);
    EXPECT_EQ(read_file(folder + "/1700000000-1.jpg"), third);
    EXPECT_EQ(read_file(folder + "/1700000000-2.jpg"), fourth);
    // A link planted under the next name is not followed, and not replaced.
    fs::create_symlink(home.path() + "/outside", folder + "/1700000000-3.jpg");
    // Suffix -3 is occupied by the link, so the save moves to -4, and the link's target is never
    // created.
    EXPECT_EQ(save_received_picture(folder, "", jpeg, now).path, folder + "/1700000000-4.jpg");
    EXPECT_FALSE(fs::exists(home.path() + "/outside"));

    // Through the server: two phones sending the same name at once.
    capture_fixture f;
    ASSERT_TRUE(f.server.start());
    // Both threads send "same.jpg" at once. Exactly one keeps that name, and all four contents
    // survive, which rules out any overwrite.
    std::thread other([&] { EXPECT_EQ(f.upload("same.jpg", second), 200); });
    EXPECT_EQ(f.upload("same.jpg", jpeg), 200);
    EXPECT_EQ(f.upload("", third), 200);
    EXPECT_EQ(f.upload("", fourth), 200);
    other.join();
    std::multiset<std::string> contents;
    for (const std::string& name : f.files())
        contents.insert(read_file(f.folder + "/" + name));
    EXPECT_EQ(contents, (std::multiset<std::string>{jpeg, second, third, fourth}));
    EXPECT_EQ(f.paths().size(), 4u);
    EXPECT_EQ(f.files().count("same.jpg"), 1u);
}

TEST(PhoneCapture, SlowClientIsCutAtItsDeadlineAndOthersAreServed)
{
    capture_fixture f;
    ASSERT_TRUE(f.server.start());
    const std::string request = post(f.page(), form_body("slow.jpg", jpeg));
    raw_connection slow(f.server.port());
    ASSERT_TRUE(slow.connected());
    const auto began = std::chrono::steady_clock::now();
    std::thread dribble([&] {
        // A byte every 200 ms: never silent past the read time-out, but far
        // slower than the request time-out allows.
        for (size_t i = 0; i < 40 && slow.send(request.substr(i, 1)); ++i)
            std::this_thread::sleep_for(200ms);
    });
    EXPECT_EQ(f.upload("quick.jpg", jpeg), 200);   // served meanwhile
    // Cut at the 1.5 s deadline, long before its last byte could come.
    EXPECT_TRUE(slow.closed_within(6s));
    // Forty bytes at 200 ms each would take 8 s. Closing within 5 s therefore shows the 1.5 s
    // request deadline cut it, not the end of the bytes.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
    dribble.join();
    EXPECT_EQ(f.files(), std::set<std::string>{"quick.jpg"});
    EXPECT_EQ(f.paths().size(), 1u);
}

// Anyone on the network may connect: connections that never show the token,
// silent or sending a byte now and then, keep no phone out. Each connection
// is served on a thread of its own and one address holds at most eight; the
// deadlines here lie far beyond the test's waits, so that the caps alone are
// what answers the phone.
TEST(PhoneCapture, IdleAndTricklingConnectionsKeepNoPhoneOut)
{
    capture_server_options o = capture_fixture::quick();
    o.read_timeout = 60s;
    o.head_timeout = 60s;
    o.request_timeout = 120s;
    capture_fixture f(o);
    ASSERT_TRUE(f.server.start());
    std::vector<std::unique_ptr<raw_connection>> idle, trickling;
    // Fifty idle connections from one loopback address and fifty trickling ones from another, each
    // far past the eight allowed per address.
    for (int i = 0; i < 50; ++i) {
        idle.push_back(std::make_unique<raw_connection>(f.server.port(), "127.0.0.2"));
        trickling.push_back(std::make_unique<raw_connection>(f.server.port(), "127.0.0.3"));
        ASSERT_TRUE(idle.back()->connected() && trickling.back()->connected());
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        // A head that carries the token but never ends: one byte per round to every trickling
        // connection, cycling forever without the blank line.
        const std::string head = "GET /" + HttpCaptureServer::token() + "/ HTTP/1.0\r\n";
        for (size_t i = 0; !done; i = (i + 1) % head.size()) {
            for (auto& c : trickling)
                c->send(head.substr(i, 1));
            // Sleeps in 50 ms steps so the thread stops soon after done is set.
            for (int wait = 0; wait < 10 && !done; ++wait)
                std::this_thread::sleep_for(50ms);
        }
    });
    const auto began = std::chrono::steady_clock::now();
    // The phone connects from the default loopback address, which neither crowd uses, and must
    // still get its page promptly.
    const auto reply = parse_raw_reply(raw_get(f.server.port(), f.page()));
    const auto waited = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(reply.status, 200);
    EXPECT_LT(waited, 5s) << "the phone's page waited "
                          << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
    // Past eight from one address, a connection is closed at once.
    std::vector<bool> closed(idle.size(), false);
    // Remembers each closure, so that a connection counted as closed stays counted on later polls.
    const auto count_closed = [&] {
        for (size_t i = 0; i < idle.size(); ++i)
            closed[i] = closed[i] || idle[i]->closed_within(10ms);
        return std::count(closed.begin(), closed.end(), true);
    };
    EXPECT_TRUE(testing_support::eventually([&] { return count_closed() >= 42; }));
    // Exactly 50 − 8 = 42: the eight connections within the cap stay open, and the other 42 are
    // closed.
    EXPECT_EQ(count_closed(), 42);
    done = true;
    trickle.join();
}

// What a connection may hold before it has shown the token is bounded by
// the head's deadline, and a body that does not begin by a deadline of its
// own; a body announced over the cap is answered with 413 as soon as its
// head is read, a request without the token with 404, never read either.
TEST(PhoneCapture, AHeadOrABodyThatDoesNotComeIsCutAtItsOwnDeadline)
{
    capture_server_options o = capture_fixture::quick();
    o.read_timeout = 30s;
    o.request_timeout = 60s;
    // Only the head has a short deadline. The read and request deadlines are far beyond the test's
    // waits, so any prompt cut comes from the head or body-start deadline.
    o.head_timeout = 500ms;
    o.max_body_bytes = 64 * 1024;
    capture_fixture f(o);
    ASSERT_TRUE(f.server.start());
    const std::string head = "POST " + f.page() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: multipart/form-data; boundary=BoUnD\r\n";
    {
        SCOPED_TRACE("a head sent a byte every 100 ms");
        raw_connection slow(f.server.port());
        const auto began = std::chrono::steady_clock::now();
        bool closed = false;
        // Sending over a hundred bytes at 100 ms each would take more than ten seconds. Checking
        // for closure after every byte lets the loop stop as soon as the 500 ms head deadline cuts
        // the connection.
        for (size_t i = 0; i < head.size() && !closed; ++i)
            closed = !slow.send(head.substr(i, 1)) || slow.closed_within(100ms);
        EXPECT_TRUE(closed || slow.closed_within(10s));
        EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
    }
    {
        SCOPED_TRACE("a whole head, and then no body");
        raw_connection waiting(f.server.port());
        const auto began = std::chrono::steady_clock::now();
        // The head is complete, with 1000 bytes announced under the cap, but no body follows. The
        // close must come well before the 30 s read deadline.
        ASSERT_TRUE(waiting.send(head + "Content-Length: 1000\r\n\r\n"));
        EXPECT_TRUE(waiting.closed_within(20s));
        EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
    }
    const struct {
        const char* what;
        std::string target;
        int status;
    } announced[] = {
        {"40 MB announced", f.page(), 413},
        {"40 MB announced without the token", "/", 404},
    };
    // With the token, 40 MiB is over the 64 KiB cap and gets 413. Without it, the request gets
    // 404. In both cases the answer comes from the head alone.
    for (const auto& a : announced) {
        SCOPED_TRACE(a.what);
        raw_connection big(f.server.port());
        const auto began = std::chrono::steady_clock::now();
        ASSERT_TRUE(big.send("POST " + a.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: multipart/form-data; boundary=BoUnD\r\n"
                             "Content-Length: 41943040\r\n\r\n--BoUnD\r\n"));
        std::string reply;
        EXPECT_TRUE(big.closed_within(20s, &reply));
        EXPECT_EQ(parse_raw_reply(reply).status, a.status) << reply;
        EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
    }
    EXPECT_TRUE(f.files().empty());
}

TEST(PhoneCapture, PictureThatCannotBeWrittenGets500AndIsNotHandedOver)
{
    {
        // The photos folder cannot be made: a file stands in its way.
        testing_support::temp_home home;
        // A plain file where a directory is needed, so the photos folder beneath it cannot be
        // created.
        testing_support::write_file(home.path() + "/blocked", "file");
        capture_server_options o = capture_fixture::quick();
        o.folder = home.path() + "/blocked/photos";
        capture_fixture f(o);
        ASSERT_TRUE(f.server.start());
        EXPECT_EQ(f.upload("a.jpg", jpeg), 500);
        EXPECT_TRUE(f.paths().empty());
    }
    {
        // The disk fills up halfway through the picture: the part written is
        // removed again.
        capture_fixture f;
        ASSERT_TRUE(f.server.start());
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending
        // the test process.
        auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 1000;
        // The file size limit applies to the whole process, so the server's own write hits it.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int status = f.upload("a.jpg", jpeg);
        // Limit and handler are restored before any checks or the next upload.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_EQ(status, 500);
        EXPECT_TRUE(f.files().empty());
        EXPECT_TRUE(f.paths().empty());
        // Once the limit is restored, the same name saves normally, so the failed attempt left no
        // file or name behind.
        EXPECT_EQ(f.upload("a.jpg", jpeg), 200);   // and the next one is fine
    }
}

TEST(PhoneCapture, PortTakenLeavesTheServerDownWithTheReason)
{
    platform::local_server_options taken;
    taken.host = "127.0.0.1";
    // Binds a system-chosen loopback port first, so the capture server's start on that same port
    // must fail.
    platform::local_server other(taken);
    ASSERT_TRUE(other.bind());

    capture_server_options o = capture_fixture::quick();
    o.port = other.port();
    capture_fixture f(o);
    EXPECT_FALSE(f.server.start());
    EXPECT_FALSE(f.server.running());
    // The failure text names the port, and the dialog view below reuses it.
    EXPECT_EQ(f.server.failure(), "port " + std::to_string(other.port()) + " is in use by another program");

    // For a server that failed, the view shows no address. Its message is the failure with a fixed
    // prefix and a closing period.
    const mobile_capture_view view = mobile_capture_view_of(&f.server, {"192.0.2.7"});
    EXPECT_EQ(view.address, "");
    EXPECT_EQ(view.unavailable, "Capture from a phone is unavailable: port " + std::to_string(other.port()) +
                                    " is in use by another program.");
    // Without a server at all, the view gives a fixed message instead.
    EXPECT_EQ(mobile_capture_view_of(nullptr, {"192.0.2.7"}).unavailable,
              "Capture from a phone is unavailable: the capture server is not running.");
}

TEST(PhoneCapture, ShownAddressIsTheFirstReachableOne)
{
    using platform::interface_address;
    const std::vector<interface_address> interfaces = {
        {"lo", "127.0.0.1", true, true},
        {"dummy", "127.0.1.1", true, false},
        {"eth1", "10.9.9.9", false, false},   // down
        {"wlan0", "192.168.1.20", true, false},
        {"docker0", "172.17.0.1", true, false},
        {"wlan0", "192.168.1.20", true, false},
    };
    // Only addresses that are up and outside 127.x are kept, in their original order, and the
    // repeated address appears once.
    EXPECT_EQ(platform::reachable_ipv4(interfaces), (std::vector<std::string>{"192.168.1.20", "172.17.0.1"}));
    EXPECT_TRUE(platform::reachable_ipv4({{"lo", "127.0.0.1", true, true}}).empty());

    // This machine's list: its loopback address is there, but never shown.
    bool has_loopback = false;
    for (const auto& i : platform::ipv4_interfaces())
        has_loopback = has_loopback || i.ipv4 == "127.0.0.1";
    EXPECT_TRUE(has_loopback);
    // Every address this machine would show avoids the 127. range, loopback included.
    for (const std::string& ip : platform::reachable_ipv4_addresses())
        EXPECT_NE(ip.rfind("127.", 0), 0u) << ip;

    capture_fixture f;
    ASSERT_TRUE(f.server.start());
    // With a running server, the view shows the address for the first reachable host.
    EXPECT_EQ(mobile_capture_view_of(&f.server, {"192.168.1.20", "172.17.0.1"}).address,
              f.server.address_for("192.168.1.20"));
    // No reachable addresses gives neither an address nor an unavailable message, because the
    // server itself is fine.
    const mobile_capture_view none = mobile_capture_view_of(&f.server, {});
    EXPECT_EQ(none.address, "");
    EXPECT_EQ(none.unavailable, "");
}

TEST(PhoneCapture, QrCodeReadsBackAsTheAddress)
{
    const std::string address = "http://192.168.1.20:8008/" + HttpCaptureServer::token() + "/";
    const platform::qr_matrix code = platform::encode_qr(address);
    ASSERT_GT(code.width, 0);
    const wxImage image = platform::qr_image(code, 350);
    ASSERT_TRUE(image.IsOk());
    EXPECT_LE(image.GetWidth(), 350);
    // The width is a whole number of pixels per module across the code plus a four-module quiet
    // border on each side.
    EXPECT_EQ(image.GetWidth() % (code.width + 8), 0);
    EXPECT_EQ(testing_support::decode_qr(image), address);
    // An empty matrix gives an invalid image rather than a blank one.
    EXPECT_FALSE(platform::qr_image(platform::qr_matrix{}, 350).IsOk());
}
