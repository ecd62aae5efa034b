/*
 * Sorts a peer's reply by its first character that is not blank and turns it into a short text
 * that a message can quote. JSON and web pages become fixed words, markup is reduced to its text,
 * and plain text is cut at 200 bytes. Every test starts at text_start, which skips a UTF-8 byte
 * order mark and blanks, so all of them agree on where the reply begins. A cut is never made
 * inside a UTF-8 character whose bytes are well formed.
 */
#include "platform/replywords.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

// The 200-byte limit that cut_words and folded_words use for a quote.
constexpr std::size_t quoted_bytes = 200;

// Where the reply's text starts: past blanks and a UTF-8 byte order mark.
std::size_t text_start(const std::string& reply)
{
    // The three bytes are the UTF-8 byte order mark, and they are skipped only at the very start
    // of the reply.
    std::size_t at = reply.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    at = reply.find_first_not_of(" \t\r\n", at);
    // An empty or all-blank reply starts at its end, so first_character gives '\0' and reply_words
    // treats the reply as plain text.
    return at == std::string::npos ? reply.size() : at;
}

char first_character(const std::string& reply)
{
    const std::size_t at = text_start(reply);
    return at < reply.size() ? reply[at] : '\0';
}

std::string lower_start(const std::string& reply, std::size_t bytes)
{
    std::string start = reply.substr(text_start(reply), bytes);
    std::transform(start.begin(), start.end(), start.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return start;
}

}

bool reply_is_web_page(const std::string& reply)
{
    // Only the first 1024 bytes past the start are searched, lower-cased so that "<HTML" matches
    // as well.
    const std::string start = lower_start(reply, 1024);
    for (const char* tag : {"<!doctype html", "<html", "<head", "<body"})
        if (start.find(tag) != std::string::npos)
            return true;
    return false;
}

namespace {

// Tags in plain text: a '<' that opens a tag (a letter, '/' or '!' after it)
// with a '>' after it. One pass: a '<' has a '>' after it when it lies
// before the last '>'.
bool has_tags(const std::string& text)
{
    // Without a '>' anywhere there can be no tag, and the loop below has nothing to stop at.
    const std::size_t last_close = text.rfind('>');
    if (last_close == std::string::npos)
        return false;
    for (std::size_t at = text.find('<'); at != std::string::npos && at < last_close; at = text.find('<', at + 1)) {
        // at is below last_close, so at + 1 is still inside the text. Example: "a < b > c" has a
        // space after its '<' and so holds no tag.
        const unsigned char next = static_cast<unsigned char>(text[at + 1]);
        if (std::isalpha(next) || next == '/' || next == '!')
            return true;
    }
    return false;
}

bool continues_a_character(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// A UTF-8 character is at most four bytes: a run of continuing bytes longer
// than that is no character, and a cut goes through it.
constexpr std::size_t longest_continuation = 3;

}

// Example: "abc" followed by a three-byte character at bytes 3 to 5, cut at 4: byte 4 continues a
// character, so the cut steps back to 3 and "abc..." is returned.
std::string cut_words(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    std::size_t end = bytes;
    // The loop steps back at most three bytes, to the lead byte of the character the cut would
    // split.
    while (end > 0 && bytes - end < longest_continuation && continues_a_character(text[end]))
        --end;
    // A byte that still continues a character after three steps has no lead byte near it, so the
    // cut falls at `bytes` as asked.
    if (continues_a_character(text[end]))
        end = bytes;
    return text.substr(0, end) + "...";
}

// A single pass: tags become blanks, runs of blanks become one space, and the output stops at the
// quote limit.
std::string folded_words(const std::string& reply)
{
    std::string words;
    bool blank = false;
    const std::string lower = lower_start(reply, std::string::npos);
    const std::size_t start = text_start(reply);
    for (std::size_t at = start; at < reply.size(); ++at) {
        const char c = reply[at];
        // Past 200 bytes, a character already begun may still take up to three more bytes, so the
        // quote never ends inside it.
        if (words.size() >= quoted_bytes &&
            (!continues_a_character(c) || words.size() >= quoted_bytes + longest_continuation)) {
            words += "...";
            break;
        }
        if (c == '<') {
            blank = true;
            // A script's or a style's contents are no words either.
            const std::size_t rel = at - start;
            const std::string name = lower.substr(rel + 1, 6);
            // The first six letters after the '<' decide the tag; "scripts" would also match
            // "script".
            const char* closing = name.rfind("script", 0) == 0 ? "</script" : name.rfind("style", 0) == 0 ? "</style" : nullptr;
            std::size_t end = closing ? lower.find(closing, rel) : std::string::npos;
            // A script or style that is never closed hides the rest of the reply, and so does a
            // '<' with no '>' after it.
            if (closing && end == std::string::npos)
                break;
            // For a script or a style the search for '>' starts at its closing tag, which skips
            // the contents; for any other tag it starts at the '<' itself.
            end = reply.find('>', closing ? start + end : at);
            if (end == std::string::npos)
                break;
            at = end;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            blank = true;
            continue;
        }
        // Blanks and tags between words become a single space; no space comes before the first
        // word, and none is added after the last.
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
        return reply_is_web_page(reply) ? std::string(web_page_words) : folded_words(reply);
    default:
        // Plain text that holds tags is folded as markup would be; any other plain text is quoted
        // as it is, cut at 200 bytes.
        return has_tags(reply) ? folded_words(reply) : cut_words(reply, quoted_bytes);
    }
}

}
