// Location tags: the entry's list, its check, and one tag per location.
#include "platform/labelrender.h"
#include "settings/locationtags.h"
#include "core/settings.h"
#include "support/labelscan.h"

#include "labelenv.h"

#include <gtest/gtest.h>

namespace {

using label_test::label_env;

// The one message expected for any entry holding a bad location.
const char* const rule = "Stock Locations must start with a \"#\", have no spaces, and be no more than 10 characters";

std::vector<std::string> utf8(const std::vector<wxString>& list)
{
    std::vector<std::string> out;
    for (const wxString& s : list)
        out.push_back(s.utf8_string());
    return out;
}

// The LOCATION text of each job, in print order.
std::vector<std::string> printed_locations(const label_env& env)
{
    std::vector<std::string> out;
    for (const auto& job : env.printing->jobs)
        out.push_back(label_env::text_of(job.label, "LOCATION"));
    return out;
}

// Commas split; a backslash before a comma keeps the comma in the location, a backslash before
// anything else stays as written, and a trailing or lone comma yields empty locations.
TEST(LocationTags, TheEntryIsACommaListWithBackslashEscapes)
{
    struct split_case {
        const char* text;
        std::vector<std::string> locations;
    } cases[] = {
        {"", {}},
        {"#B_123", {"#B_123"}},
        {"#A,#B", {"#A", "#B"}},
        {"#A,#B,", {"#A", "#B", ""}},
        {"#A\\,B", {"#A,B"}},
        {"#A\\B,#C", {"#A\\B", "#C"}},
        {",", {"", ""}},
    };
    for (const split_case& c : cases)
        EXPECT_EQ(utf8(split_locations(wxString::FromUTF8(c.text))), c.locations) << c.text;

    // Valid means starting with "#", no spaces and at most 10 characters: "#123456789" has 10 and
    // passes, "#1234567890" has 11 and fails, and empty or space-led entries fail.
    for (const char* good : {"#B_123", "#123456789", "#", "#A,B"})
        EXPECT_TRUE(valid_location(good)) << good;
    for (const char* bad : {"#1234567890", "#A B", "B_1", "", " #A"})
        EXPECT_FALSE(valid_location(bad)) << bad;
}

TEST(LocationTags, EveryLocationIsCheckedBeforeAnyPrints)
{
    // Each entry holds one bad location, whether too long, empty after a trailing comma, with a
    // space or without "#"; one message covers the whole entry, the clear callback is not called
    // and no printing system is opened.
    for (const char* text : {"#A,#1234567890", "#A,#B,", "#A, #B", "B_1"}) {
        label_env env;
        bool cleared = false;
        print_location_tag_entry(text, [&] { cleared = true; });
        EXPECT_EQ(env.message_texts(), std::vector<std::string>{rule}) << text;
        EXPECT_FALSE(cleared);
        EXPECT_EQ(env.printing->connections, 0);
    }
    label_env env;
    bool cleared = false;
    // An empty entry has no locations, so nothing is reported or printed.
    print_location_tag_entry("", [&] { cleared = true; });
    EXPECT_TRUE(env.prompts->messages.empty());
    EXPECT_TRUE(env.printing->jobs.empty());
}

TEST(LocationTags, OneTagPerLocationInTheOrderTyped)
{
    label_env env;
    bool cleared = false;
    // In the source "#A\\,B" is the entry #A\,B, which prints as #A,B.
    print_location_tag_entry("#B_123,#123456789,#A\\,B", [&] { cleared = true; });
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(env.prompts->messages.empty());
    EXPECT_EQ(printed_locations(env), (std::vector<std::string>{"#B_123", "#123456789", "#A,B"}));
    EXPECT_EQ(env.printing->connections, 3);   // one printing operation per location

    // The printed tag shows the location and scans back to it.
    const std::string pdf = label::render_pdf(env.printing->jobs[0].label);
    EXPECT_NE(testing_support::pdf_text(pdf).find("#B_123"), std::string::npos);
    // The tag's code is CODE-128 and scans back to the location text.
    const auto codes = testing_support::scan_codes(testing_support::grey_from_pdf(pdf, 300));
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].type, "CODE-128");
    EXPECT_EQ(codes[0].data, "#B_123");
}

TEST(LocationTags, AFailureShowsAndTheNextLocationStillPrints)
{
    {
        label_env env;
        // With no label printer each location gets its own message, three in all.
        env.printing->destinations = {{"Office", "HP LaserJet", "", true}};
        print_location_tag_entry("#A,#B,#C", {});
        EXPECT_EQ(env.message_texts(), std::vector<std::string>(3, "No label printers found."));
        EXPECT_TRUE(env.printing->jobs.empty());
    }
    {
        label_env env;
        // Only #B's print throws: its error shows with its caption, and #C still prints after it.
        env.printing->fail_printing = "#B";
        print_location_tag_entry("#A,#B,#C", {});
        EXPECT_EQ(env.message_texts(), std::vector<std::string>{"The printer is out of labels."});
        EXPECT_EQ(env.prompts->messages[0].second, "Printer error");
        EXPECT_EQ(printed_locations(env), (std::vector<std::string>{"#A", "#C"}));
    }
    {
        // A layout without a LOCATION object fails like a missing one.
        label_env env;
        // A layout whose only text is PLACE gives one message per location, naming LOCATION.
        testing_support::write_file(env.folder + "/location.label", "<label width='89' height='28'><text name='PLACE'/></label>");
        print_location_tag_entry("#A,#B", {});
        EXPECT_EQ(env.prompts->messages.size(), 2u);
        EXPECT_NE(env.prompts->messages[0].first.find("LOCATION"), std::string::npos);
        EXPECT_TRUE(env.printing->jobs.empty());
    }
    {
        // Without a printing system the alert shows for every location, "Printer Alert" or not.
        label_env env;
        env.printing->reachable = false;
        // The location alert ignores "Printer Alert" at 0 and is shown without the choice to
        // silence it.
        write_registry_dword("Printer Alert", 0);
        print_location_tag_entry("#A,#B", {});
        ASSERT_EQ(env.prompts->alerts.size(), 2u);
        EXPECT_FALSE(env.prompts->alerts[0].second);   // OK alone
        EXPECT_NE(env.prompts->alerts[0].first.find("printer-driver-dymo"), std::string::npos);
    }
}

}
