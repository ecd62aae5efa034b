// Server pictures kept in the images folder: downloaded once, only whole
// successful replies that are pictures, never outside the folder.
#include "pictures/cachedpictures.h"

#include "core/settings.h"
#include "pictures/picturefiles.h"
#include "platform/knownfolders.h"
#include "pictureengine/vipsimage.h"
#include "platform/outages.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testing_support::read_file;

namespace {

// What the server sends for each picture: a small JPEG.
const std::string& served_picture()
{
    static const std::string bytes = [] {
        pictureengine::start_vips();
        return picture_files::jpeg_bytes(picture_files::quarters(8, 6));
    }();
    return bytes;
}

// A picture server on loopback that counts requests and keeps their targets.
struct picture_server {
    testing_support::temp_home home;
    testing_support::loopback_server http;
    std::mutex mutex;
    std::vector<std::string> targets;
    std::atomic<int> broken{0};   // how many next replies break off

    picture_server()
    {
        served_picture();
        http.http().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex);
                targets.push_back(req.target);
            }
            if (req.path.find("missing") != std::string::npos) {
                res.status = 404;
                res.set_content("not found", "text/plain");
                return;
            }
            if (req.path.find("empty") != std::string::npos) {
                res.status = 200;
                return;
            }
            if (req.path.find("page") != std::string::npos) {
                res.set_content("<!DOCTYPE html><html><body>Please sign in to the network</body></html>", "text/html");
                return;
            }
            if (req.path.find("text") != std::string::npos) {
                res.set_content("\xff\xd8\xff\xe0 no picture after all", "image/jpeg");
                return;
            }
            if (broken > 0) {
                --broken;
                // Announces the picture's length, sends half of it and hangs up.
                res.set_content_provider(served_picture().size(), "image/jpeg",
                                         [](size_t offset, size_t, httplib::DataSink& sink) {
                                             if (offset == 0)
                                                 sink.write(served_picture().data(), served_picture().size() / 2);
                                             return false;
                                         });
                return;
            }
            res.set_content(served_picture(), "image/jpeg");
        });
        http.start();
        write_registry_string(wxString::FromUTF8(http.base_url()), "Server URL");
    }
    ~picture_server() { http.stop(); }

    std::size_t requests()
    {
        std::lock_guard lock(mutex);
        return targets.size();
    }
    std::string last_target()
    {
        std::lock_guard lock(mutex);
        return targets.empty() ? std::string() : targets.back();
    }
};

// How the call failed: "outage", the failure's words past the server's
// name (the failure's text when it names none), or "" when it did not fail.
std::string failure_of(const std::function<void()>& call)
{
    try {
        call();
    } catch (const platform::unreachable_error&) {
        return "outage";
    } catch (const std::exception& e) {
        const std::string text = std::string(e.what()).substr(0, std::string(e.what()).find('\n'));
        const std::size_t colon = text.find(": ");
        return colon == std::string::npos ? text : text.substr(colon + 2, text.find_last_not_of(".") - colon - 1);
    }
    return "";
}

std::string images()
{
    return platform::images_folder();
}

// No file and no temporary file left in the folder.
std::vector<std::string> files_in(const std::string& folder)
{
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::exists(folder, ec))
        return out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            out.push_back(entry.path().string());
    return out;
}

}

TEST(CachedPictures, DownloadsOnceIntoNestedFolders)
{
    picture_server server;
    const wxString local = cache_server_picture("/media/mpn/images/m1.bmp");
    EXPECT_EQ(local.utf8_string(), images() + "/media/mpn/images/m1.bmp");
    EXPECT_EQ(read_file(local.utf8_string()), served_picture());
    EXPECT_EQ(server.requests(), 1u);

    // The second call reads the file and sends nothing.
    EXPECT_EQ(cache_server_picture("/media/mpn/images/m1.bmp"), local);
    EXPECT_EQ(server.requests(), 1u);
    EXPECT_EQ(files_in(images()), std::vector<std::string>{local.utf8_string()});
}

// A failed download is thrown in the seller's words, never handed out as
// the path of a picture that is not there, and shows nothing itself (the
// caller tells it); no file is left, and the next call asks again.
TEST(CachedPictures, FailuresAreThrownLeaveNoFileAndAreTriedAgain)
{
    testing_support::notice_recorder notices;
    picture_server server;
    struct { const char* path; const char* what; } cases[] = {
        {"/media/missing.bmp", "404"},
        {"/media/empty.bmp", "200 without a body"},
        {"/media/page.bmp", "200 with a web page"},
        {"/media/text.bmp", "200 with bytes that are no picture"},
    };
    for (const auto& c : cases) {
        const std::size_t before = server.requests();
        for (int call = 0; call < 2; ++call)
            EXPECT_EQ(failure_of([&] { cache_server_picture(c.path); }), "a picture was not loaded") << c.what;
        EXPECT_FALSE(fs::exists(images() + c.path)) << c.what;
        EXPECT_EQ(server.requests(), before + 2) << c.what << ": asked again";
    }
    EXPECT_TRUE(files_in(images()).empty());
    EXPECT_TRUE(notices.texts().empty()) << notices.texts().front();
}

TEST(CachedPictures, CutTransferIsFetchedAgainNextTime)
{
    testing_support::notice_recorder notices;
    picture_server server;
    server.broken = 1;
    EXPECT_EQ(failure_of([] { cache_server_picture("/media/cut.bmp"); }), "a picture was not loaded");
    const wxString local = server_picture_file("/media/cut.bmp");
    EXPECT_FALSE(fs::exists(local.utf8_string()));
    EXPECT_TRUE(files_in(images()).empty()) << "no temporary file is left either";

    EXPECT_EQ(cache_server_picture("/media/cut.bmp"), local);
    EXPECT_EQ(read_file(local.utf8_string()), served_picture());
    EXPECT_EQ(server.requests(), 2u);
}

TEST(CachedPictures, PathsThatLeaveTheFolderAreRefusedUnsent)
{
    picture_server server;
    for (const char* path : {"/../../x", "../x", "/media/../../x", "/media/./x", "//etc/passwd", "/media//x", "/media/",
                             "", "/", "/media/.."}) {
        EXPECT_TRUE(cache_server_picture(wxString::FromUTF8(path)).empty()) << path;
        EXPECT_TRUE(server_picture_file(wxString::FromUTF8(path)).empty()) << path;
    }
    EXPECT_EQ(server.requests(), 0u);
    EXPECT_FALSE(fs::exists(server.home.path() + "/x"));
}

TEST(CachedPictures, NamesAreEncodedInTheRequestAndSafeOnDisk)
{
    picture_server server;
    const wxString local = cache_server_picture(wxString::FromUTF8("/media/a b#c?\\d\xc3\xa9.bmp"));
    EXPECT_EQ(server.last_target(), "/media/a%20b%23c%3F%5Cd%C3%A9.bmp");
    // The backslash is no folder separator on disk.
    EXPECT_EQ(local.utf8_string(), images() + "/media/a b#c?_d\xc3\xa9.bmp");
    EXPECT_TRUE(fs::exists(local.utf8_string()));
    // Without a leading '/' the path is the same.
    EXPECT_EQ(server_picture_file("media/x.bmp"), server_picture_file("/media/x.bmp"));
}

TEST(CachedPictures, AnUnreachableServerIsThrownAsItsOutageWithoutFile)
{
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    write_registry_string(wxString::Format("http://127.0.0.1:%d", testing_support::unused_port()), "Server URL");
    EXPECT_EQ(failure_of([] { cache_server_picture("/media/x.bmp"); }), "outage");
    EXPECT_FALSE(fs::exists(server_picture_file("/media/x.bmp").utf8_string()));
    platform::forget_outages();
}

TEST(CachedPictures, ReplaceFileWritesWholeOrNothing)
{
    testing_support::temp_home home;
    const std::string path = home.path() + "/p.bmp";
    ASSERT_TRUE(replace_file(path, "first"));
    ASSERT_TRUE(replace_file(path, "second"));
    EXPECT_EQ(read_file(path), "second");
    EXPECT_FALSE(replace_file(home.path() + "/no such folder/p.bmp", "x"));
    int beside = 0;
    for (const auto& entry : fs::directory_iterator(home.path()))
        beside += entry.path().filename().string().rfind("p.bmp", 0) == 0;
    EXPECT_EQ(beside, 1) << "no temporary file is left";
}
