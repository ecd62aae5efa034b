#pragma once
// What the listing page asks of the servers and of eBay's cached data. The
// program uses default_listing_page_services(); tests put in their own.
// Every request here is made off the GUI thread by the page.
#include "editors/fitment.h"
#include "core/mpnentry.h"
#include "listing/assemblelisting.h"
#include "listing/listingsession.h"
#include "listing/researchrun.h"

#include <wx/string.h>

#include <functional>
#include <wx/window.h>
#include <map>
#include <set>
#include <string>
#include <vector>

struct listing_page_services {
    // The seller's eBay access token; empty when there is none (signed out).
    std::function<std::string()> access_token;
    // The reply of "/nextnumber" on the maker's server (throws on failure).
    std::function<std::string()> next_stock_number;
    // The vehicles the numbers fit (the maker's MPN lookup).
    std::function<std::set<fitmentrow>(const std::set<wxString>&)> lookup_fitment;
    // eBay's submodels of the make and model in the category (throws on an
    // error reply).
    std::function<std::vector<std::string>(const std::string& token, const std::string& category,
                                           const std::string& make, const std::string& model)>
        compatibility_values;
    // Cached eBay data: condition id -> display name, store path -> id, and
    // the category test of the parts-and-accessories branch.
    std::function<std::map<int, std::string>()> condition_values;
    std::function<std::map<wxString, std::string>()> store_categories;
    std::function<bool(const std::string& category)> under_6747;
    // The price research.
    std::function<research_services()> research;
    // Copies of the MPN database entries of the part for the vehicle (the
    // assembly's part numbers); none when empty. Called off the GUI thread,
    // with the assembly.
    std::function<std::vector<mpnentry>()> mpn_entries;
    // The assembly's own services for a parent window (default_listing_services
    // when empty), and the start of the upload (an UploadThread and the MPN
    // picture post when empty).
    std::function<listing_services(question_parent parent)> assembly;
    std::function<void(const listing& item, const std::string& description, const listing_session& session)>
        start_upload;
    // The main window's status line: show puts a text there, withdraw
    // empties the line while it still shows the text given (what another
    // wrote since stays). Empty: the page has no status line.
    struct status_line {
        std::function<void(const wxString&)> show;
        std::function<void(const wxString&)> withdraw;
    } status;
    // The phone capture server, the cameras and the first research can be
    // left out (tests of the form alone).
    bool capture_server = true;
    int capture_port = 8008;    // 0: a free port
    bool cameras = true;
    bool first_research = true;
};

listing_page_services default_listing_page_services();

// The capture port default_listing_page_services() gives (8008); tests that
// drive the whole program choose a free one (0).
void set_default_capture_port(int port);
