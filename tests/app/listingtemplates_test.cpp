#include "app/listingtemplates.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::string source_template(const std::string& name)
{
    // The templates folder of the source tree, two levels above this file.
    std::string root = __FILE__;
    for (int i = 0; i < 3; ++i)
        root = root.substr(0, root.rfind('/'));
    return testing_support::read_file(root + "/templates/" + name);
}

// Every "$WORD" of the text (upper-case letters and digits after a dollar sign).
std::set<std::string> placeholders_in(const std::string& text)
{
    std::set<std::string> out;
    for (size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + 1)) {
        size_t end = at + 1;
        while (end < text.size() && ((text[end] >= 'A' && text[end] <= 'Z') || (text[end] >= '0' && text[end] <= '9')))
            ++end;
        out.insert(text.substr(at, end - at));
    }
    return out;
}

}

TEST(ListingTemplates, EachIsACompleteListingPageWithThePlaceholders)
{
    const std::set<std::string> expected = {"$TITLE",   "$ITEMTITLE", "$MAKE",  "$MODEL",     "$YEARS",       "$YEAR",
                                            "$MYIMAGE", "$VIDEO",     "$MILEAGE", "$STORENAME", "$DESCRIPTION", "$IMAGE1"};
    std::set<std::string> seen;
    for (const char* name : listing_template_files) {
        const std::string text = source_template(name);
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(text.rfind("<!DOCTYPE html>", 0), 0u) << name;
        EXPECT_NE(text.find("<meta charset=\"utf-8\">"), std::string::npos) << name;
        EXPECT_NE(text.find("</html>"), std::string::npos) << name;
        EXPECT_EQ(text.find('\r'), std::string::npos) << name;
        // Every placeholder the listing fills in, and nothing that looks like one but is not.
        EXPECT_EQ(placeholders_in(text), expected) << name;
        EXPECT_TRUE(seen.insert(text).second) << name << " repeats another template";
    }
}
