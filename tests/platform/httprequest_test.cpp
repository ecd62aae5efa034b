#include "platform/httprequest.h"
#include "support/loopback.h"

#include <gtest/gtest.h>

using testing_support::loopback_server;

TEST(HttpRequest, SyncGet)
{
    loopback_server srv;
    srv.http().Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
    srv.start();
    HttpRequest r("127.0.0.1", "/hello", true);
    r.port = srv.port();
    EXPECT_EQ(r.send(), "hi");
    EXPECT_EQ(r.status_code(), 200u);
}
