#pragma once
// The reports of listed items to the maker's server ("/additem?..." with the
// listing's form fields) that the server did not take: kept in the settings
// store (the subkey "Unsent Reports") until it does. The item is listed all
// the same; the kept reports go, oldest first, before the next report of a
// listing, each once per try. Any thread (the uploads report side by side).
#include <map>
#include <string>
#include <vector>

struct listing_report {
    std::string path;                            // "/additem?username=...&id=..."
    std::map<std::string, std::string> fields;   // the multipart form
};

// Sends the kept reports, oldest first, then this one, each once through
// the maker's plain-text door. A report the server did not take is kept,
// with those after it, and what went wrong is thrown: an outage as
// platform::unreachable_error (told where it was found), any other failure
// in the seller's words.
void send_listing_report(const listing_report& report);

// The reports kept, oldest first.
std::vector<listing_report> kept_reports();
