#pragma once
// Why a peer's reply is no answer, in the seller's words: what the server did
// (refused the request, refused the sign-in, does not know what was asked
// for, sent it elsewhere, is out of service or too busy, broke off, answered
// with what cannot be read), never the status number, its text, a transfer's
// code or the reply itself. Those stay in the failure files
// (platform/failurefiles.h). Every door and reader words a reply that is no
// answer through here. Any thread.
#include <string>

namespace platform {

// Said of a reply cut off before its announced end.
inline constexpr const char* broke_off_words = "it broke off the reply";
// Said of an answer of a shape the program cannot read.
inline constexpr const char* unreadable_words = "it answered with what cannot be read";

// Why a reply with this HTTP status is no answer, as words that follow the
// server's name or stand after "It" in a sentence of their own: "it refused
// the request". A status of 2xx (or none) is an answer the reader could not
// read.
std::string no_answer_words(unsigned status);

// The same words as a sentence: "It refused the request."
std::string no_answer_sentence(unsigned status);

// Words of no_answer_words (or any beginning "it ") with `server` in place of
// "it": "eBay is out of service". Other words are returned as they are.
std::string said_of(const std::string& server, const std::string& words);

// The status for the failure files and the log: "HTTP status 503 Service
// Unavailable" (without the text when there is none).
std::string status_line(unsigned status, const std::string& text);

}
