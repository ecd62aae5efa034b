#pragma once
// What of a peer's reply a message to the seller may quote. A server that
// refuses in words (the maker's server answers in plain text) is quoted as it
// answered; markup is quoted by its text alone, and a web page or a JSON
// document, which the seller cannot read, by a few words saying what came.
// The reply itself goes to the failure files where the caller keeps it.
// Any thread.
#include <cstddef>
#include <string>

namespace platform {

// Said in place of a JSON document.
inline constexpr const char* unreadable_answer_words = "(an answer the program cannot read)";
// Said in place of a web page.
inline constexpr const char* web_page_words = "(a web page came instead of the answer)";

// Whether the reply's first character that is not blank (nor a byte order
// mark) is '<'.
bool reply_is_markup(const std::string& reply);

// The start of `text` of at most `bytes` bytes, never cut inside a UTF-8
// character (bytes that are no character are cut at `bytes`); "..." after a
// cut.
std::string cut_words(const std::string& text, std::size_t bytes);

// The reply's text: what lies outside its markup (the contents of scripts
// and styles left out too), blanks folded, at most 200 bytes ("..." after a
// cut, never inside a character: a character begun within them is kept
// whole, at most three bytes more).
std::string folded_words(const std::string& reply);

// Whether the reply is a web page: markup whose start names html, head or
// body (past blanks and a byte order mark).
bool reply_is_web_page(const std::string& reply);

// Whether the reply is a JSON document (its first character that is not
// blank is '{' or '[').
bool reply_is_json(const std::string& reply);

// The reply as a message may quote it: plain text as it is up to 200 bytes
// (plain text with tags in it as markup); markup (XML) by its text, as
// folded_words gives it; a web page or a JSON document by the words above.
std::string reply_words(const std::string& reply);

}
