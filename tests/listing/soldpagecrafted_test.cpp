// Sold pages built to the sizes real ones have, nested deep behind each way
// the HTML parser reads markup where a simpler reader would see none, with
// and without eBay's words for a search without exact matches (whose page is
// read for its text): each is refused in time, and nothing crashes.
#include "listing/soldsearch.h"

#include "support/craftedinput.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <atomic>
#include <memory>
#include <string>

namespace {

TEST(SoldPageCrafted, DeepPagesAreRefusedInTime)
{
    for (const char* opener : {"", "<!-->", "<noscript>", "<p a\">", "<svg><title>", "<select><title></select>"})
        for (const bool no_matches : {false, true})
            for (const std::size_t size : testing_support::crafted_sizes) {
                const std::string page = testing_support::crafted(
                    std::string("<html><body>") + (no_matches ? "<h3>No exact matches found</h3>" : "") + opener,
                    "<div>", size);
                const auto refused = std::make_shared<std::atomic<bool>>(false);
                const bool in_time = testing_support::finishes([page, refused] {
                    try {
                        read_sold_page(page);
                    } catch (const std::runtime_error&) {
                        *refused = true;
                    }
                });
                ASSERT_TRUE(in_time) << "'" << opener << "' at " << size << " bytes";
                EXPECT_TRUE(*refused) << "'" << opener << "' at " << size << " bytes";
            }
}

}
