#include "core/listingtemplates.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::string source_template(const std::string& name)
{
    // The templates folder of the source tree, two levels above the test data.
    std::string root = PARTWRIGHT_TEST_DATA_DIR;
    for (int i = 0; i < 2; ++i)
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

TEST(ListingTemplates, GalleryClickPicksOneTemplateOrNone)
{
    struct click {
        long long x, y;
        int index;
    };
    const click cases[] = {
        {10, 370, 2},      // first column, third row: black_diamond.html
        {600, 600, 9},     // second column, last row: blueprint.html
        {300, 150, 0},     // above the first row, yet the division truncates toward zero
        {1000, 300, -1},   // beyond the second column
        {300, 650, -1},    // below the last row
        {-600, 300, -1},   // column -1 would index before the table
        {-488, 300, 1},    // still column 0 by truncation
        {502, 283, 0},  {503, 284, 6}, {998, 619, 9}, {998, 620, -1}, {300, 116, -1},
    };
    for (const click& c : cases)
        EXPECT_EQ(template_index_at(c.x, c.y), c.index) << c.x << "," << c.y;
    EXPECT_STREQ(listing_template_files[template_index_at(10, 370)], "black_diamond.html");
    EXPECT_STREQ(listing_template_files[template_index_at(600, 600)], "blueprint.html");
}

TEST(ListingTemplates, GalleryTitleIsReadAsTheClickPosition)
{
    struct title {
        const char* text;
        int index;
    };
    const title cases[] = {
        {"", -1}, {"abc", -1}, {",5", -1},   // no comma after the first character
        {"12,abc", -1},                    // y reads as 0: row -2
        {"510,290", 6},                    // column 1, row 1: white_checker.html
        {"10,370", 2},   {"-600,300", -1}, {"1000,300", -1}, {"300,150,7", 0},
    };
    for (const title& c : cases)
        EXPECT_EQ(template_index_from_title(c.text), c.index) << c.text;
}

TEST(ListingTemplates, FileTextIsUtf8WithLineFeeds)
{
    testing_support::temp_home home;
    const std::string path = home.path() + "/t.html";
    // UTF-8 stays as it is; CR LF pairs become LF, a lone CR stays.
    testing_support::write_file(path, "caf\xc3\xa9\r\n\xe2\x82\xac\r\nx\ry");
    EXPECT_EQ(read_listing_template(path), "caf\xc3\xa9\n\xe2\x82\xac\nx\ry");
    // Not UTF-8: every byte read as Windows-1252, none lost.
    testing_support::write_file(path, "caf\xe9 \x80 \x93\x94 \x81\r\n");
    EXPECT_EQ(read_listing_template(path), "caf\xc3\xa9 \xe2\x82\xac \xe2\x80\x9c\xe2\x80\x9d \xc2\x81\n");
    // Overlong forms and surrogates are not UTF-8.
    EXPECT_EQ(utf8_or_windows_1252("\xc0\xaf"), "\xc3\x80\xc2\xaf");
    EXPECT_EQ(utf8_or_windows_1252("\xed\xa0\x80"), "\xc3\xad\xc2\xa0\xe2\x82\xac");
    EXPECT_EQ(read_listing_template(home.path() + "/missing.html"), "");
}
