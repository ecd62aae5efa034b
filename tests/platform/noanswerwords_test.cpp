/*
 * Checks that each status turns into a phrase saying what the server did, that the sentence form
 * is that phrase capitalized with a closing period, and that only status_line keeps the number and
 * its reason text.
 */
#include "platform/noanswerwords.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

// Each status is told by what the server did, never by its number.
TEST(NoAnswerWords, TellsWhatTheServerDidNeverItsStatus)
{
    // Statuses are grouped by range. 301 to 399 were sent elsewhere, and 500 to 599 are out of
    // service. Good statuses such as 200 and 204, 0, and 600 all fall to the unreadable-answer
    // phrase.
    const struct {
        unsigned status;
        const char* words;
    } rows[] = {
        {400, "it refused the request"},
        {409, "it refused the request"},
        {422, "it refused the request"},
        {401, "it refused the sign-in or access"},
        {403, "it refused the sign-in or access"},
        {407, "it refused the sign-in or access"},
        {404, "it does not know what was asked for"},
        {410, "it does not know what was asked for"},
        {301, "it sent the request elsewhere"},
        {302, "it sent the request elsewhere"},
        {399, "it sent the request elsewhere"},
        {429, "it is too busy to answer"},
        {500, "it is out of service"},
        {503, "it is out of service"},
        {599, "it is out of service"},
        // An answer with a good status that its reader could not read, or
        // none at all.
        {200, "it answered with what cannot be read"},
        {204, "it answered with what cannot be read"},
        {0, "it answered with what cannot be read"},
        {600, "it answered with what cannot be read"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(platform::no_answer_words(row.status), row.words) << row.status;
        const std::string sentence = platform::no_answer_sentence(row.status);
        EXPECT_EQ(sentence, "I" + std::string(row.words).substr(1) + ".") << row.status;
        // No digit and no "HTTP" may appear, so the status number never leaks into the words
        // shown.
        EXPECT_FALSE(std::regex_search(sentence, std::regex("[0-9]|HTTP"))) << sentence;
    }
}

TEST(NoAnswerWords, StatusLineKeepsTheNumberAndItsText)
{
    EXPECT_EQ(platform::status_line(503, "Service Unavailable"), "HTTP status 503 Service Unavailable");
    // An empty reason text leaves the line ending at the number, with no trailing space.
    EXPECT_EQ(platform::status_line(404, ""), "HTTP status 404");
}
