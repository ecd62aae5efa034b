#include "platform/replywords.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

char first_character(const std::string& reply)
{
    const std::size_t first = reply.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? '\0' : reply[first];
}

bool is_web_page(const std::string& reply)
{
    std::string start = reply.substr(0, 512);
    std::transform(start.begin(), start.end(), start.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return start.find("<!doctype html") != std::string::npos || start.find("<html") != std::string::npos;
}

}

std::string folded_words(const std::string& reply)
{
    std::string words;
    bool in_markup = false;
    bool blank = false;
    for (char c : reply) {
        if (words.size() >= 200) {
            words += "...";
            break;
        }
        if (c == '<') {
            in_markup = true;
            blank = true;
            continue;
        }
        if (in_markup) {
            in_markup = c != '>';
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            blank = true;
            continue;
        }
        if (blank && !words.empty())
            words += ' ';
        blank = false;
        words += c;
    }
    return words;
}

bool reply_is_json(const std::string& reply)
{
    const char c = first_character(reply);
    return c == '{' || c == '[';
}

bool reply_is_markup(const std::string& reply)
{
    return first_character(reply) == '<';
}

std::string reply_words(const std::string& reply)
{
    switch (first_character(reply)) {
    case '{':
    case '[':
        return unreadable_answer_words;
    case '<':
        return is_web_page(reply) ? std::string(web_page_words) : folded_words(reply);
    default:
        return reply;
    }
}

}
