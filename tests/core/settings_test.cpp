/*
 * Tests the settings readers and writers: text that round-trips byte for byte, number and text
 * values that do not read across kinds, defaults for missing names, the built-in template and the
 * access-token source hook. Each test works in its own temporary home.
 */
#include "core/settings.h"
#include "platform/settingsstore.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

TEST(Settings, TextsRoundTripExactly)
{
    testing_support::temp_home home;
    // Real line feeds are mixed with literal backslash-n and backslashes, since the reader also
    // turns the older escaped form into lines.
    const char* cases[] = {"", "plain", "two\nlines", "crlf\r\nline", "literal \\n stays", "back\\slash\\",
                           "quote \" and 'single'", "ünïcödé — 部品", "tab\there", "\\\\n"};
    for (const char* c : cases) {
        write_registry_string(wxString::FromUTF8(c), "Text");
        EXPECT_EQ(read_registry_string("Text").utf8_string(), c);
    }
    // Values stored by the older form (line feeds as backslash-n) still read as lines.
    platform::reg_set("", "Old", platform::reg_value::of_text("a\\nb"));
    EXPECT_EQ(read_registry_string("Old").utf8_string(), "a\nb");
}

TEST(Settings, KindsDoNotMix)
{
    testing_support::temp_home home;
    EXPECT_EQ(read_registry_dword("Missing", 42), 42);
    EXPECT_EQ(read_registry_string("Missing"), "");
    write_registry_dword("Number", -5);
    EXPECT_EQ(read_registry_dword("Number", 0), -5);
    // Each reader falls back to its default when the stored value is of the other kind, so text
    // '123' gives 7, not 123.
    EXPECT_EQ(read_registry_string("Number"), "");
    write_registry_string("123", "Text");
    EXPECT_EQ(read_registry_dword("Text", 7), 7);
    // A stored 3, not only 1, reads as true.
    write_registry_dword("Add Compatibility", 3);
    EXPECT_TRUE(get_add_compatibility());
    write_registry_string(std::string("History\\5"), "x", "Title");
    EXPECT_EQ(read_registry_string(std::string("History\\5"), "Title"), "x");
}

TEST(Settings, TemplateFallsBackToWelcomePage)
{
    testing_support::temp_home home;
    EXPECT_NE(get_template().Find("Welcome to Partwright!"), wxNOT_FOUND);
    set_template("<p>$TITLE</p>");
    EXPECT_EQ(get_template(), "<p>$TITLE</p>");
}

TEST(Settings, AccessTokenComesFromTheInstalledSource)
{
    testing_support::temp_home home;
    set_ebay_access_token("stored");
    EXPECT_EQ(get_ebay_access_token(), "stored");
    // An installed source overrides the stored token; passing nullptr brings the stored one back.
    set_access_token_source([] { return wxString("renewed"); });
    EXPECT_EQ(get_ebay_access_token(), "renewed");
    set_access_token_source(nullptr);
    EXPECT_EQ(get_ebay_access_token(), "stored");
}
