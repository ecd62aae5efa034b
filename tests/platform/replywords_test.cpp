#include "platform/replywords.h"

#include "support/craftedinput.h"
#include "support/processortime.h"

#include <gtest/gtest.h>

#include <string>

// What a message to the seller may quote of a peer's reply: words, never
// its JSON or a web page's markup.
TEST(ReplyWords, QuotesWordsNeverJsonOrMarkup)
{
    const struct {
        const char* reply;
        std::string quoted;
    } rows[] = {
        {"denied", "denied"},                                  // the maker's server refuses in words
        {"Not signed in\n", "Not signed in\n"},                // as it answered
        {"", ""},
        {R"({"errors":[{"message":"x"}]})", platform::unreadable_answer_words},
        {"  \r\n[\"a\",\"b\"]", platform::unreadable_answer_words},   // blanks before the document
        {R"({"imageUrl":"https://i.ebayimg)", platform::unreadable_answer_words},   // broken off
        {"<html><body>Bad Gateway</body></html>", platform::web_page_words},
        {"<!DOCTYPE html>\n<title>Sign in</title>", platform::web_page_words},
        {"<?xml version=\"1.0\"?><Errors><LongMessage>Item   not\nfound</LongMessage></Errors>",
         "Item not found"},
        // A byte order mark before the document changes nothing.
        {"\xEF\xBB\xBF{\"detail\":\"Invalid token.\"}", platform::unreadable_answer_words},
        {"\xEF\xBB\xBF<!DOCTYPE html><html><h1>403</h1></html>", platform::web_page_words},
        // A page's scripts and styles are no words; nor is markup after a
        // first line of words.
        {"<div><style>p{color:red}</style><script>var k={\"a\":1};</script>Blocked</div>", "Blocked"},
        {"Error 403\n<p>Forbidden <b>by</b> rule</p>", "Error 403 Forbidden by rule"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::reply_words(row.reply), row.quoted) << row.reply;
    EXPECT_EQ(platform::reply_words("<a>" + std::string(300, 'w') + "</a>"), std::string(200, 'w') + "...");
    // Words are cut after 200 bytes, never inside a character.
    EXPECT_EQ(platform::reply_words(std::string(100000, 'w')), std::string(200, 'w') + "...");
    std::string quote = "<b>" + std::string(199, 'q') + "\u2019s</b>";
    EXPECT_EQ(platform::reply_words(quote), std::string(199, 'q') + "\u2019...");
    EXPECT_EQ(platform::reply_words(std::string(199, 'q') + "\u2019s"), std::string(199, 'q') + "...");
}

// Quoting looks at a reply once: each shape that made a reader go back over
// the rest of the text costs little at the sizes replies have. A linear
// quoter takes a few milliseconds at 1 MiB; the budget leaves room for a
// loaded machine and the sanitizers.
TEST(ReplyWords, QuotingIsLinear)
{
    const struct {
        const char* name;
        std::string head, piece;
    } shapes[] = {
        {"plain text opening tags it never closes", "", "x</"},
        {"plain text of '<' and letters", "words ", "<a"},
        {"markup never closed", "<a>", "x<"},
        {"markup opening scripts", "<p>", "<script"},
    };
    for (const auto& shape : shapes)
        for (const std::size_t size : testing_support::timed_sizes) {
            const std::string reply = testing_support::crafted(shape.head, shape.piece, size);
            std::string quoted;
            const double seconds = testing_support::processor_seconds([&] { quoted = platform::reply_words(reply); });
            EXPECT_LE(seconds, testing_support::budget_seconds(size, 0.1)) << shape.name << " at " << size << " bytes";
            EXPECT_LE(quoted.size(), 203u + 3) << shape.name;
        }
}

// The quote holds its 200 bytes when the reply's bytes are no characters: a
// character begun within them is kept whole (at most three bytes more), a
// run of continuing bytes is cut.
TEST(ReplyWords, BrokenCharactersAreCutNearTheCap)
{
    const std::string run(1 << 20, '\x80');
    const struct {
        const char* name;
        std::string reply;
        std::string quoted;
    } rows[] = {
        {"markup of continuing bytes", "<p>" + run + "</p>", std::string(203, '\x80') + "..."},
        {"words, then continuing bytes", "<p>" + std::string(199, 'w') + run, std::string(199, 'w') + std::string(4, '\x80') + "..."},
        {"plain continuing bytes", run, std::string(200, '\x80') + "..."},
        {"a tag's text, then continuing bytes", "<b>a</b>" + run, "a " + std::string(201, '\x80') + "..."},
        {"a four-byte character across the cap", "<p>" + std::string(198, 'w') + "\xF0\x9F\x98\x80 more</p>",
         std::string(198, 'w') + "\xF0\x9F\x98\x80..."},
        {"plain: a four-byte character across the cap", std::string(198, 'w') + "\xF0\x9F\x98\x80 more",
         std::string(198, 'w') + "..."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::reply_words(row.reply), row.quoted) << row.name;
}
