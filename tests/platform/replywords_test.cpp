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
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::reply_words(row.reply), row.quoted) << row.reply;
    EXPECT_EQ(platform::reply_words("<a>" + std::string(300, 'w') + "</a>"), std::string(200, 'w') + "...");
}
