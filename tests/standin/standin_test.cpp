/*
 * Checks the standin server through HttpRequest in three ways. It scripts a reply for one method
 * and path, reads back the record the server keeps of each request it receives, and fetches the
 * two fixed HTML pages it serves.
 */
#include "platform/httprequest.h"
#include "support/loopback.h"

#include <gtest/gtest.h>

TEST(Standin, ScriptsRepliesAndRecordsRequests)
{
    testing_support::standin_fixture standin;
    // The last field, 1, lets the scripted reply answer a single request. The status, body,
    // content type and extra header come back as given.
    standin.server().script("POST", "/scripted", {503, "busy", "text/plain", {{"X-Why", "test"}}, 1});
    HttpRequest first("127.0.0.1", "/scripted?x=1", true);
    first.port = standin.port();
    first.headers = "Accept-Encoding: gzip\r\n";
    first.set_multipart({{"token", "abc"}, {"models", "[1,2]"}});
    EXPECT_EQ(first.send(), "busy");
    EXPECT_EQ(first.status_code(), 503u);
    EXPECT_EQ(first.header("X-Why"), "test");

    HttpRequest second("127.0.0.1", "/scripted", true);
    second.port = standin.port();
    second.body = "raw";
    second.send();
    EXPECT_EQ(second.status_code(), 404u);   // the script answered once

    // Both requests are recorded, including the second, which only got 404.
    auto got = standin.server().received("/scripted");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].target, "/scripted?x=1");
    EXPECT_EQ(got[0].params.at("x"), "1");
    // Multipart fields sent without a file name are recorded in files, while query parameters go
    // into params.
    EXPECT_EQ(got[0].files.at("token"), "abc");
    EXPECT_EQ(got[0].files.at("models"), "[1,2]");
    EXPECT_EQ(got[0].header("content-type"), "multipart/form-data; boundary=MIME_boundary");
    EXPECT_EQ(got[0].body.rfind("--MIME_boundary\r\n", 0), 0u);
    EXPECT_EQ(got[1].body, "raw");
}

TEST(Standin, ServesTheMakersContactAndTutorialsPages)
{
    testing_support::standin_fixture standin;
    for (const char* path : {"/contact/", "/tutorials/"}) {
        HttpRequest request("127.0.0.1", path, true);
        request.port = standin.port();
        const std::string page = request.send();
        EXPECT_EQ(request.status_code(), 200u) << path;
        EXPECT_NE(page.find("<h1>"), std::string::npos) << path;
        EXPECT_EQ(request.header("Content-Type").rfind("text/html", 0), 0u) << path;
    }
}
