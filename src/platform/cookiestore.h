#pragma once
// The cookie store that the HTTP client shares with the web view.
//
// eBay's web pages may ask a visitor to prove that it is a person; the proof
// is a cookie that the web view receives. Both sides keep their cookies in
// one file in the Netscape cookie text format, which libcurl reads and
// writes and which WebKit's text cookie storage reads and writes as well, so
// a verification passed once in the web view holds for the client's later
// requests, and the other way round.
//
// Requests opt in (HttpRequest::cookies); API requests never carry web
// cookies. The file holds session secrets: it is created with mode 0600 and
// kept so. Transfers that use the file run one at a time, so that none of
// them overwrites what another has just stored.
#include "platform/guarded.h"

#include <string>
#include <vector>

namespace platform {

// The process's cookie file: default_cookie_file() until set. "" means no
// file: a request that opts in then keeps cookies for its own redirects only.
void set_cookie_file(std::string path);
void use_default_cookie_file();
std::string cookie_file();

// Where the program keeps it: "Partwright/cookies.txt" under Application Data
// (as the environment gives it at the time of asking).
std::string default_cookie_file();

// Creates the file (and its folder) empty with mode 0600 when it is missing,
// and puts an existing file back to mode 0600. False when that fails.
bool prepare_cookie_file(const std::string& path);

// The cookies of the file as lines libcurl takes (CURLOPT_COOKIELIST): the
// seven fields of the Netscape format. WebKit's storage writes an eighth
// (the SameSite policy), and libcurl's file reader drops a line that has
// it, so the client reads the file through this. Comments and blank lines
// are left out; "#HttpOnly_" lines are cookies and stay. Empty when the
// file cannot be read.
std::vector<std::string> client_cookie_lines(const std::string& path);

// The cookie file as the client's transfers use it: one transfer at a time
// holds it, from the start of the transfer, when the file is read, until its
// handle is cleaned up, when the file is written.
class client_cookie_jar {
public:
    bool prepare(const std::string& path) const { return prepare_cookie_file(path); }
    std::vector<std::string> lines(const std::string& path) const { return client_cookie_lines(path); }
};
guarded<client_cookie_jar>& client_cookies();

}
