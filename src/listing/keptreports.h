#pragma once
// The reports of listed items to the maker's server ("/additem?..." with the
// listing's form fields) that the server did not take: kept in the settings
// store (the subkey "Unsent Reports") until it does. The item is listed all
// the same; the kept reports go, oldest first, before the next report of a
// listing, each once per try. A kept report the server refuses (a 4xx) is
// set aside (the subkey "Refused Reports") and never sent again, so that it
// holds back no later report. Any thread (the uploads report side by side).
//
// A report sent again carries what it carried the first time: the eBay item
// id in its query names the listing, so the server takes a report whose
// answer was lost and that comes again as the same listing's.
#include <map>
#include <string>
#include <vector>

struct listing_report {
    std::string path;                            // "/additem?username=...&id=..."
    std::map<std::string, std::string> fields;   // the multipart form
};

// Sends the kept reports, oldest first, then this one, each once through
// the maker's plain-text door. A kept report the server refuses is set aside;
// one that does not go for another reason stays kept. This report is sent
// whatever became of the kept ones, but for an outage, which stops the
// sending: what is left is kept untried, and the outage is told in one word
// (platform::tell_outage_failure: its notice, or one line when it was told
// before; platform::unreachable_error is not thrown). This report is kept when it
// does not go. Returns what the seller is to read of it, in one text: the
// reports set aside now and this report's failure; empty when there is
// nothing to tell. The program's end (platform::transfer_stopped) is thrown
// after this report is kept.
std::string send_listing_report(const listing_report& report);

// The reports kept, oldest first.
std::vector<listing_report> kept_reports();
// The reports set aside, oldest first.
std::vector<listing_report> refused_reports();
