#include "platform/replywords.h"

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
