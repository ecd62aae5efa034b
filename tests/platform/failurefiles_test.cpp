#include "platform/failurefiles.h"

#include <gtest/gtest.h>

TEST(FailureFiles, MasksEverySecretForm)
{
    struct row {
        const char* in;
        const char* out;
    } rows[] = {
        {"X-Access-Token: abc\r\nX-Other: keep\r\n", "X-Access-Token: ********\r\nX-Other: keep\r\n"},
        {"x-ebay-api-iaf-token:abc\r\n", "x-ebay-api-iaf-token:********\r\n"},
        {"Authorization: Bearer v^1.1#i\nnext", "Authorization: ********\nnext"},
        {"--MIME_boundary\r\nContent-Disposition: form-data; name=token\r\nContent-Type: a\r\n\r\nSECRET\r\n--MIME",
         "--MIME_boundary\r\nContent-Disposition: form-data; name=token\r\nContent-Type: a\r\n\r\n********\r\n--MIME"},
        {"--b\r\nContent-Disposition: form-data; name=tokens\r\n\r\nvisible\r\n",
         "--b\r\nContent-Disposition: form-data; name=tokens\r\n\r\nvisible\r\n"},
        {"grant_type=refresh_token&refresh_token=v%5E1&scope=x", "grant_type=refresh_token&refresh_token=********&scope=x"},
        {"<RequesterCredentials><eBayAuthToken>t0k</eBayAuthToken></RequesterCredentials>",
         "<RequesterCredentials><eBayAuthToken>********</eBayAuthToken></RequesterCredentials>"},
        {R"({"access_token" : "a\"b", "expires_in": 7200, "refresh_token":"r"})",
         R"({"access_token" : "********", "expires_in": 7200, "refresh_token":"********"})"},
        {"<Title>token=not a field</Title>", "<Title>token=not a field</Title>"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(platform::mask_secrets(r.in), r.out) << r.in;
}
