// How the Settings dialog shows stored values and reads its controls back.
#include "settings/settingsvalues.h"
#include "support/environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <locale>
#include <climits>
#include <cstdint>
#include <string>

namespace {

// Each stored count of seconds is shown as a number in the largest unit it holds at least once,
// with the remainder dropped. Writing the shown value back can therefore give fewer seconds: 90
// shows as 1 minute and writes 60, and 90000 shows as 1 day and writes 86400.
TEST(SettingsValues, ScheduleIsShownInItsLargestWholeUnitAndStoredClamped)
{
    using u = schedule_unit;
    struct row { std::int64_t stored; schedule_shown shown; int written; };
    const row rows[] = {
        {0, {0, u::seconds}, 0},
        {59, {59, u::seconds}, 59},
        {90, {1, u::minutes}, 60},
        {7200, {2, u::hours}, 7200},
        {90000, {1, u::days}, 86400},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.stored);
        const schedule_shown shown = schedule_from_seconds(r.stored);
        EXPECT_EQ(shown, r.shown);
        // The shown number and unit are converted back here, which matches the stored value only
        // when it was a whole count of that unit.
        EXPECT_EQ(schedule_to_seconds(shown.number, shown.unit), r.written);
    }
    // A million days is far beyond a DWORD of seconds: clamped, never wrapped.
    EXPECT_EQ(schedule_to_seconds(1000000, u::days), INT_MAX);
    // INT64_MAX times 3600 would overflow 64 bits as well, and the result must still clamp to
    // INT_MAX.
    EXPECT_EQ(schedule_to_seconds(INT64_MAX, u::hours), INT_MAX);
    // Negative amounts clamp at the other end, to INT_MIN.
    EXPECT_EQ(schedule_to_seconds(-1000000, u::days), INT_MIN);
    // 24855 × 86400 = 2147472000, which is under INT_MAX (2147483647). One more day gives
    // 2147558400, which is over and clamps.
    EXPECT_EQ(schedule_to_seconds(24855, u::days), 2147472000);   // the last that fits
    EXPECT_EQ(schedule_to_seconds(24856, u::days), INT_MAX);
}

TEST(SettingsValues, HandlingChargeInCentsAndDollars)
{
    // Cents are written with two decimals and no grouping. INT_MAX cents, 21474836.47, is the
    // largest amount.
    EXPECT_EQ(handling_charge_text(1999), "19.99");
    EXPECT_EQ(handling_charge_text(250), "2.50");
    EXPECT_EQ(handling_charge_text(0), "0.00");
    EXPECT_EQ(handling_charge_text(INT_MAX), "21474836.47");
    // A money box of 0 or more: an empty box is 0; a text that holds no
    // amount or one out of the range is refused with the box's message (the
    // dialog says it and stays open).
    const std::string range = "Handling charge must be 0 or more and at most 21474836.47.";
    struct row { const char* text; std::optional<std::int64_t> cents; std::string refusal; };
    // A dollar sign and thousands commas are accepted ("$1,000" is 100000 cents). A comma anywhere
    // else ("2,5"), an exponent, "nan" or trailing words make the text invalid. A negative or too
    // large amount parses but is refused with the range message; 21474836.48 is one cent past
    // INT_MAX.
    const row rows[] = {
        {"19.99", 1999, ""}, {"0.29", 29, ""}, {"", 0, ""}, {"$1,000", 100000, ""},
        {"21,474,836.47", INT_MAX, ""},
        {"-1.5", std::nullopt, range}, {"-0.01", std::nullopt, range}, {"21474836.48", std::nullopt, range},
        {"1,000,000,000,000", std::nullopt, range},
        {"abc", std::nullopt, "Handling charge is invalid."}, {" 3 dollars", std::nullopt, "Handling charge is invalid."},
        {"1e30", std::nullopt, "Handling charge is invalid."}, {"nan", std::nullopt, "Handling charge is invalid."},
        {"2,5", std::nullopt, "Handling charge is invalid."},
    };
    for (const row& r : rows) {
        const money_box_reading read = handling_charge_cents(r.text);
        // An accepted text has an amount and an empty refusal; a refused one has no amount.
        EXPECT_EQ(read.amount ? std::optional<std::int64_t>(read.amount->cents()) : std::nullopt, r.cents) << r.text;
        EXPECT_EQ(read.refusal, r.refusal) << r.text;
    }
}

TEST(SettingsValues, LeadingNumber)
{
    // leading_number reads a signed integer at the start after any spaces and ignores what
    // follows. With no digits it gives 0, which is how "GTC" maps back to 0 days.
    EXPECT_EQ(leading_number("30 days"), 30);
    EXPECT_EQ(leading_number("GTC"), 0);
    EXPECT_EQ(leading_number(" -5x"), -5);
    EXPECT_EQ(leading_number(""), 0);
}

TEST(SettingsValues, SurchargeListsReadAndWrittenInTheCLocale)
{
    // Missing and unreadable fields become 0 and the list is filled out to nine bands; fields past
    // the ninth are dropped.
    EXPECT_EQ(parse_surcharges("1,2.5,,x"), (surcharge_bands{1_usd, 2.5_usd, 0_usd, 0_usd, 0_usd, 0_usd, 0_usd, 0_usd, 0_usd}));
    EXPECT_EQ(parse_surcharges(""), surcharge_bands{});
    EXPECT_EQ(parse_surcharges("1,2,3,4,5,6,7,8,9,10,11"), (surcharge_bands{1_usd, 2_usd, 3_usd, 4_usd, 5_usd, 6_usd, 7_usd, 8_usd, 9_usd}));
    // Each band is written in fixed form with six decimals. 0.125 comes out as 0.130000, so
    // amounts are rounded to cents before they are written.
    EXPECT_EQ(format_surcharges({5_usd, 12.5_usd, 0_usd, -1_usd, 0_usd, 0_usd, 0_usd, 0_usd, 0.125_usd}),
              "5.000000,12.500000,0.000000,-1.000000,0.000000,0.000000,0.000000,0.000000,0.130000");

    // A locale that writes decimal commas changes neither direction: the C
    // library's where the system has one, and the C++ global locale always.
    struct comma : std::numpunct<char> {
        // A numpunct facet whose only change is a comma for the decimal point, installed into the
        // C++ global locale below.
        char do_decimal_point() const override { return ','; }
    };
    // setlocale changes state the whole process shares, so it is called only after this wait.
    testing_support::wait_until_no_thread_reads_the_environment();
    // Copied into a std::string because the pointer setlocale returns may be overwritten by its
    // next call.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // A default-constructed std::locale is a copy of the current global locale, kept here to
    // restore it.
    const std::locale old_global;
    // Tries common spellings of a German locale. If the system has none, the C library locale
    // stays as it was and only the C++ global locale has the comma.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
        if (std::setlocale(LC_ALL, name))
            break;
    // The locale takes the new facet, created with a reference count of 0, and deletes it when its
    // last copy goes.
    std::locale::global(std::locale(std::locale(), new comma));
    const surcharge_bands bands{5_usd, 2.5_usd, 0_usd, 0_usd, 0_usd, 0_usd, 0_usd, 0_usd, 0_usd};
    const wxString written = format_surcharges(bands);
    const surcharge_bands read = parse_surcharges(written);
    // Both locales are restored before any check, so a failing check can't leave later tests
    // running with the comma.
    std::locale::global(old_global);
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_TRUE(written.StartsWith("5.000000,2.500000,0.000000,")) << written;
    // Reading the written text back gives the same bands, so the parser also ignores the comma
    // locale.
    EXPECT_EQ(read, bands);
}

TEST(SettingsValues, DurationChoicesAndTitleCaps)
{
    EXPECT_EQ(duration_text(0), "GTC");
    EXPECT_EQ(duration_text(30), "30 days");
    EXPECT_EQ(leading_number(duration_text(0)), 0);
    // Passing true leaves out two of the seven choices. The full list ends with GTC after the day
    // counts.
    EXPECT_EQ(duration_choices(true).size(), 5u);
    const wxArrayString all = duration_choices(false);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[3], "7 days");
    EXPECT_EQ(all[5], "30 days");
    EXPECT_EQ(all[6], "GTC");

    EXPECT_EQ(title_style_from_setting(0), title_style::as_written);
    EXPECT_EQ(title_style_from_setting(1), title_style::initial_caps);
    EXPECT_EQ(title_style_from_setting(2), title_style::all_caps);
    // Any stored value from 2 up means all caps, so 7 does too.
    EXPECT_EQ(title_style_from_setting(7), title_style::all_caps);
    // The first flag gives 2, the second alone gives 1, and neither gives 0; both set together is
    // not tried.
    EXPECT_EQ(title_caps_setting(true, false), 2);
    EXPECT_EQ(title_caps_setting(false, true), 1);
    EXPECT_EQ(title_caps_setting(false, false), 0);
}

TEST(SettingsValues, CountryTable)
{
    const auto& codes = country_codes();
    ASSERT_EQ(codes.size(), 242u);
    EXPECT_EQ(codes.front(), "AD");
    EXPECT_EQ(codes.back(), "ZW");
    // Gives the code's index, or codes.size() when the code is absent, because std::find returns
    // end.
    auto at = [&](const char* c) { return std::find(codes.begin(), codes.end(), c) - codes.begin(); };
    // The table keeps a fixed order that is not plain sorting: AN follows AM, TP follows TO, and
    // the mixed-case "Cu" sits between "CU" and "CV".
    EXPECT_EQ(at("AN"), at("AM") + 1);
    EXPECT_EQ(at("TP"), at("TO") + 1);
    EXPECT_EQ(at("Cu"), at("CU") + 1);
    EXPECT_EQ(at("CV"), at("Cu") + 1);
    for (const char* gone : {"AX", "BL", "BQ", "CW", "IM", "MF", "SS", "SX", "TL", "UM"})
        EXPECT_EQ(at(gone), std::ptrdiff_t(codes.size())) << gone;
    EXPECT_LT(at("US"), std::ptrdiff_t(codes.size()));
}

TEST(SettingsValues, BuilderPageEscapesTheStoredValues)
{
    // The four characters escaped are the double quote, <, & and >.
    EXPECT_EQ(html_attribute_escape("a\"b<c&d>"), "a&quot;b&lt;c&amp;d&gt;");
    // Both stored values go into input value attributes escaped, so the ampersand in the query
    // string becomes &amp;.
    const std::string page = template_builder_page("a\"b<c&d", "http://v/x?a=1&b=2");
    EXPECT_NE(page.find("<input id=\"myimg\" value=\"a&quot;b&lt;c&amp;d\" />"), std::string::npos);
    EXPECT_NE(page.find("<input id=\"video\" value=\"http://v/x?a=1&amp;b=2\" />"), std::string::npos);
    EXPECT_NE(page.find("<h1>TEMPLATE BUILDER</h1>"), std::string::npos);
    EXPECT_NE(page.find("<b>$MILEAGE</b> - mileage of vehicle"), std::string::npos);
}

TEST(SettingsValues, TemplateBytesDecodedWithAFallback)
{
    // Valid UTF-8 is kept as it is.
    EXPECT_EQ(decode_template_bytes("caf\xc3\xa9"), wxString::FromUTF8("caf\xc3\xa9"));
    // Text that is not valid UTF-8 goes through the fallback decoding instead, so its bytes come
    // out as other characters rather than being lost.
    EXPECT_EQ(decode_template_bytes("caf\xe9 \x80"), wxString::FromUTF8("caf\xc3\xa9 \xe2\x82\xac"));
    // CR LF and a lone CR both become LF.
    EXPECT_EQ(decode_template_bytes("a\r\nb\rc\n"), "a\nb\nc\n");
    EXPECT_EQ(decode_template_bytes(""), "");
    // A UTF-8 byte-order mark is not kept; one further in is text.
    EXPECT_EQ(decode_template_bytes("\xef\xbb\xbf<p>caf\xc3\xa9</p>"), wxString::FromUTF8("<p>caf\xc3\xa9</p>"));
    // A text that is only the mark decodes to empty.
    EXPECT_EQ(decode_template_bytes("\xef\xbb\xbf"), "");
    EXPECT_EQ(decode_template_bytes("a\xef\xbb\xbf"), wxString::FromUTF8("a\xef\xbb\xbf"));
}

}
