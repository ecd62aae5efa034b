#pragma once
// A listing page's services for a page that reaches no server: a token and a
// stock number at hand, no fitment, one condition, no store categories, no
// cameras, no capture server and no first research. The session of a Honda's
// Front Brake Caliper, which such a page lists. Tests set what they need
// besides (their research, the first research).
#include "listing/listingpage.h"

#include <wx/string.h>

#include <map>
#include <set>
#include <string>

inline listing_page_services offline_listing_services()
{
    listing_page_services s;
    s.access_token = [] { return std::string("token"); };
    s.next_stock_number = [] { return std::string("1"); };
    s.lookup_fitment = [](const std::set<wxString>&) { return std::set<fitmentrow>(); };
    s.condition_values = [] { return std::map<int, std::string>{{3000, "Used"}}; };
    s.store_categories = [] { return std::map<wxString, std::string>(); };
    s.under_6747 = [](const std::string&) { return false; };
    s.capture_server = false;
    s.cameras = false;
    s.first_research = false;
    return s;
}

inline listing_session honda_caliper_session()
{
    listing_session session;
    session.vehicle.make = "Honda";
    session.chosen_part.emplace().title = "Front Brake Caliper";
    return session;
}
