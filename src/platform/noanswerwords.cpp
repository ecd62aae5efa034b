/*
 * Turns an HTTP status into words about the server, then shapes them as a sentence, a phrase
 * naming the server, or a log line.
 */
#include "platform/noanswerwords.h"

namespace platform {

std::string no_answer_words(unsigned status)
{
    // Single statuses are tested before the 4xx range that holds them; 0 and 2xx fall through to
    // the unreadable words.
    if (status == 429)
        return "it is too busy to answer";
    if (status >= 500 && status <= 599)
        return "it is out of service";
    if (status == 401 || status == 403 || status == 407)
        return "it refused the sign-in or access";
    if (status == 404 || status == 410)
        return "it does not know what was asked for";
    if (status >= 400 && status <= 499)
        return "it refused the request";
    if (status >= 300 && status <= 399)
        return "it sent the request elsewhere";
    return unreadable_words;
}

std::string no_answer_sentence(unsigned status)
{
    std::string words = no_answer_words(status);
    // Every phrase returned above starts with a lowercase "it", so only that first letter changes.
    words[0] = 'I';
    return words + ".";
}

std::string said_of(const std::string& server, const std::string& words)
{
    // The space after "it" is kept: "eBay" with "it is out of service" gives "eBay is out of
    // service".
    return words.rfind("it ", 0) == 0 ? server + words.substr(2) : words;
}

std::string status_line(unsigned status, const std::string& text)
{
    return "HTTP status " + std::to_string(status) + (text.empty() ? "" : " " + text);
}

}
