/*
 * Tests the failure-file helpers. mask_secrets replaces each secret value in headers, multipart
 * fields, form bodies, XML elements and JSON strings with eight asterisks and leaves near misses
 * as they are. write_private_file replaces a file whole, with owner-only permissions, even with
 * several threads writing at once. remove_unfinished_writes deletes the temporary names a
 * cut-short write leaves beside a file.
 */
#include "platform/failurefiles.h"
#include "support/tempsettings.h"

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

TEST(FailureFiles, MasksEverySecretForm)
{
    // Each row pairs an input with its exact masked output. The "tokens" field and "token=" inside
    // element text stay visible, so only whole field names in their own form count; an unclosed
    // element followed by another still has both values masked.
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
        {"<eBayAuthToken>a<eBayAuthToken>b</eBayAuthToken>", "<eBayAuthToken>********<eBayAuthToken>********</eBayAuthToken>"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(platform::mask_secrets(r.in), r.out) << r.in;
}

// A reply full of secrets, one right after another, has every one masked
// (in one pass over the text per form of secret).
TEST(FailureFiles, ManySecretsAreAllMasked)
{
    // Each piece carries the one-character secret "x" and is repeated 10000 times back to back.
    for (const std::string piece : {"<token>x", "token=x&", "\"password\":\"x\",", "Authorization: x\n"}) {
        std::string text;
        for (int i = 0; i < 10000; ++i)
            text += piece;
        const std::string masked = platform::mask_secrets(text);
        EXPECT_EQ(masked.find('x'), std::string::npos) << piece;
        // Each masked value grows from 1 to 8 characters, so the text grows by 7 per copy: 10000
        // copies add 70000. A value masked twice, or one missed, would break this count.
        EXPECT_EQ(masked.size(), text.size() + 10000 * 7) << piece;
    }
}

TEST(FailureFiles, ConcurrentWritesEachLeaveAWholeFile)
{
    testing_support::temp_home home;
    const std::string path = home.path() + "/last_failed_reply.xml";
    // Atomic, since six threads count their failures into it.
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 6; ++w)
        writers.emplace_back([&, w] {
            // Each writer fills its content with its own letter, 'a' to 'f', so a file mixing
            // writers or cut short shows up below.
            const std::string content(200000, char('a' + w));
            for (int i = 0; i < 20; ++i)
                if (!platform::write_private_file(path, content))
                    ++failed;
        });
    for (auto& t : writers)
        t.join();
    EXPECT_EQ(failed, 0);
    const std::string kept = testing_support::read_file(path);
    ASSERT_EQ(kept.size(), 200000u);
    // No character other than the first one means the whole file came from one writer.
    EXPECT_EQ(kept.find_first_not_of(kept[0]), std::string::npos);   // one writer's text, whole
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(home.path()))
        files += e.path().filename().string().rfind("last_failed_reply.xml", 0) == 0;
    EXPECT_EQ(files, 1);   // no temporary file left behind
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// What a write cut short by a crash leaves beside the settings file goes at
// the next start; the file itself and every other name stay.
TEST(FailureFiles, TemporaryFilesACrashLeftAreRemoved)
{
    testing_support::temp_home home;
    const std::string path = home.path() + "/registry.reg";
    // Only the target's name followed by a dot and exactly six letters or digits is removed; five
    // or seven characters, a hyphen, another base name or another pattern stay.
    const struct {
        const char* name;
        bool removed;
    } rows[] = {
        {"registry.reg", false},
        {"registry.reg.Ab12Cd", true},
        {"registry.reg.zzzzzz", true},
        {"registry.reg.Ab12C", false},
        {"registry.reg.Ab12Cde", false},
        {"registry.reg.unreadable-1765000000", false},
        {"registry.reg.Ab-2Cd", false},
        {"other.reg.Ab12Cd", false},
        {".registry.XXXXXX.reg", false},
    };
    for (const auto& r : rows)
        testing_support::write_file(home.path() + "/" + r.name, "x");
    // Takes the target file's path, not its folder, and looks for leftovers beside it.
    platform::remove_unfinished_writes(path);
    for (const auto& r : rows)
        EXPECT_EQ(std::filesystem::exists(home.path() + "/" + r.name), !r.removed) << r.name;
    // A write still lands whole afterwards.
    EXPECT_TRUE(platform::write_private_file(path, "written"));
    EXPECT_EQ(testing_support::read_file(path), "written");
}
