/*
 * Builds the record of real services the listing page uses: each function wraps a call to eBay,
 * the server or the cached data. The fields left unset (the MPN entries, the assembly, the upload
 * start and the status line) leave the page to its own fallbacks.
 */
#include "listing/listingpageservices.h"

#include "core/serverrequest.h"
#include "ebay/accesstoken.h"
#include "ebay/categories.h"
#include "ebay/compatibility.h"
#include "ebay/storecategories.h"
#include "editors/conditionvalues.h"
#include "listing/uploadsteps.h"

#include <atomic>
#include <cctype>
#include <string>
#include <stdexcept>

namespace {

// Read each time the defaults are built, so a port set before the page is built is the one its
// capture server gets.
std::atomic<int> capture_port{8008};


}

void set_default_capture_port(int port)
{
    capture_port = port;
}

listing_page_services default_listing_page_services()
{
    listing_page_services s;
    s.capture_port = capture_port;
    s.access_token = [] { return ebay::access_token().utf8_string(); };
    s.next_stock_number = [] {
        AuthorizedRequest request("/nextnumber", true);
        request.not_done = "the stock number was not loaded";
        expect_text(request, is_stock_number, "a stock number");
        std::string reply = request.send();
        // Strips the trailing line breaks; a reply of only line breaks gives npos, npos + 1 wraps
        // to 0, and the whole reply is erased.
        reply.erase(reply.find_last_not_of("\r\n") + 1);
        return reply;
    };
    s.lookup_fitment = [](const std::set<wxString>& numbers) { return lookup_fitment(numbers); };
    s.compatibility_values = [](const std::string& token, const std::string& category, const std::string& make,
                                const std::string& model) {
        return ebay::get_compatibility_values(token, category, make, model, nullptr);
    };
    s.condition_values = [] { return load_condition_values(); };
    s.store_categories = [] { return load_store_categories(); };
    s.under_6747 = [](const std::string& category) { return under_category_6747(category); };
    s.research = [] { return ebay_research_services(); };
    return s;
}
