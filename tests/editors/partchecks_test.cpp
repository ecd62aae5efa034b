/*
 * Checks the part editor's validation and box readers: check_part returns one rule's message, the
 * count and price readers accept box text or refuse it and leave the value as it was, and the
 * shipping and specifics cleaners drop incomplete entries. Expected messages are compared exactly.
 */
#include "editors/partchecks.h"
#include "editors/partlabels.h"
#include "support/localenumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// A template that passes every check.
part complete()
{
    // Sets only what the checks need here, with a zero-rate domestic option; each row of
    // EachCheckInItsOrder undoes one piece of it.
    part p;
    p.title = "Headlight";
    p.listing_title = "{make} Headlight";
    p.category = "33710";
    p.keywords = "headlight";
    p.domestic.options.push_back({0_usd, "USPS Priority", {}, {}});
    return p;
}

// Keeps just the service names so a whole list compares in one expectation.
std::vector<wxString> services(const std::vector<shippingoption>& options)
{
    std::vector<wxString> out;
    for (const auto& o : options)
        out.push_back(o.service);
    return out;
}

}

TEST(PartChecks, EachCheckInItsOrder)
{
    // The row clearing both titles expects only Title is required, so the first failing check in
    // this order is the one reported. A weight is needed only when either side is calculated, and
    // 5 oz or 2 lb alone is enough.
    struct row {
        const char* name;
        void (*change)(part&);
        const char* message;
    } rows[] = {
        {"complete", [](part&) {}, ""},
        {"no title (and no listing title)", [](part& p) { p.title.clear(); p.listing_title.clear(); },
         "Title is required."},
        {"no listing title", [](part& p) { p.listing_title.clear(); }, "Listing title is required."},
        {"no category", [](part& p) { p.category.clear(); }, "Category is required."},
        {"no price search words", [](part& p) { p.keywords.clear(); }, "Price search words is required."},
        {"no price equation", [](part& p) { p.equation.clear(); }, "Price equation is required."},
        {"no domestic option", [](part& p) { p.domestic.options.clear(); },
         "Domestic shipping service is required."},
        {"first domestic service empty", [](part& p) { p.domestic.options[0].service.clear(); },
         "Domestic shipping service is required."},
        {"no weight, both flat", [](part& p) { p.domestic.flat = p.international.flat = true; }, ""},
        {"no weight, domestic calculated", [](part& p) { p.domestic.flat = false; p.international.flat = true; },
         "Weight is required for calculated shipping."},
        {"no weight, international calculated",
         [](part& p) { p.domestic.flat = true; p.international.flat = false; },
         "Weight is required for calculated shipping."},
        {"5 oz, calculated", [](part& p) { p.domestic.flat = false; p.weight_minor = 5; }, ""},
        {"2 lb, calculated", [](part& p) { p.international.flat = false; p.weight_major = 2; }, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        part p = complete();
        // International starts flat so that only the row's own change can make shipping calculated
        // and call for a weight.
        p.international.flat = true;
        r.change(p);
        EXPECT_EQ(check_part(p), r.message);
    }
}

TEST(PartChecks, NumbersReadBack)
{
    // Counts and sizes are whole numbers, grouped or not; anything else is
    // refused and leaves the count as it was.
    const struct {
        const char* text;
        bool bulk;
        std::optional<int> count;
    } counts[] = {
        {"  7", false, 7}, {"1,500", false, 1500}, {"", false, 0}, {"", true, -1}, {"0", true, 0},
        {"12 lb", false, std::nullopt}, {"12abc", true, std::nullopt}, {"lb", false, std::nullopt},
        {"3.5", false, std::nullopt}, {"-2", false, std::nullopt}, {"1 500", false, std::nullopt},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(c.text);
        // Starting at 99 shows that a refused text leaves the count alone; an empty box reads 0,
        // but -1 in bulk mode.
        int count = 99;
        EXPECT_EQ(read_count_text(c.text, c.bulk, count), c.count.has_value());
        EXPECT_EQ(count, c.count.value_or(99));
    }

    // Prices and rates are money boxes of 0 or more: grouping and "$" are an
    // amount; anything else is refused with the box's own message (the editor
    // keeps the box in focus). An empty box is 0, or unchanged (NaN) in bulk
    // mode.
    const std::string range = "Min. Price must be 0 or more and at most 21474836.47.";
    const struct {
        const char* text;
        bool bulk;
        money price;   // bulk_unchanged_amount: unchanged; 7: untouched
        std::string refusal;
    } rows[] = {
        {"12.50", false, 12.5_usd, ""},
        {"$1,500", false, 1500_usd, ""},
        {"", false, 0_usd, ""},
        {"", true, bulk_unchanged_amount, ""},
        {" 4.25 ", false, 4.25_usd, ""},
        {"-5", false, 7_usd, range},
        {"-0.01", true, 7_usd, range},
        {"21474836.48", false, 7_usd, range},
    };
    for (const auto& r : rows) {
        // Starting at 7 shows whether a refused text left the price untouched.
        money price = 7_usd;
        EXPECT_EQ(read_price_text(r.text, r.bulk, price, "Min. Price"), r.refusal) << r.text;
        EXPECT_EQ(price, r.price) << r.text;
    }
    // Texts that are not amounts get the plain is invalid message, not the range one, in bulk mode
    // too; a decimal comma, inner spaces, exponents, hex, nan and inf are all refused.
    for (const char* bad : {"-", "abc", "4,25", "1 500", "1.2.3", "nan", "inf", "1e3", "0x10"}) {
        SCOPED_TRACE(bad);
        money price = 7_usd;
        EXPECT_EQ(read_price_text(bad, false, price, "Shipping rate"), "Shipping rate is invalid.");
        EXPECT_EQ(read_price_text(bad, true, price, "Min. Price"), "Min. Price is invalid.");
        EXPECT_EQ(price, 7_usd);
    }
    // A zero amount shows as an empty box, any other amount with two decimals.
    EXPECT_EQ(rate_text(money()), "");
    EXPECT_EQ(rate_text(4.5_usd), "4.50");
}

TEST(PartChecks, NumbersKeepTheDecimalPointUnderACommaLocale)
{
    // The readers and writers must keep a decimal point under a German numeric locale; where that
    // locale is unavailable the test skips.
    testing_support::german_numbers german;
    if (!german.active())
        GTEST_SKIP() << "no German locale here";
    money price;
    EXPECT_EQ(read_price_text("12.50", false, price, "Min. Price"), "");
    EXPECT_EQ(price, 12.5_usd);
    EXPECT_EQ(rate_text(3.75_usd), "3.75");
    EXPECT_EQ(price_text(12.5_usd), "12.50");
}

TEST(PartChecks, ShippingOptionsLoseEmptyDashAndRepeatedServices)
{
    // Services A, -, A, empty, B, B: empty and dash ones are dropped, as is each repeat after the
    // first, leaving A and B; index 4 is the first B, given rate 7 to tell it from the second.
    std::vector<shippingoption> options;
    for (const char* s : {"A", "-", "A", "", "B", "B"})
        options.push_back({1_usd, s, {}, {}});
    options[4].rate = 7_usd;
    clean_shipping_options(options);
    EXPECT_EQ(services(options), (std::vector<wxString>{"A", "B"}));
    EXPECT_EQ(options[1].rate, 7_usd);   // the first B is the one kept
}

TEST(PartChecks, SpecificsNeedANameAndAValue)
{
    // Names and values are trimmed, and a pair with either side empty after trimming is dropped,
    // so two of the five remain, with user 0.
    const auto kept = collect_specifics(
        {{" Placement on Vehicle ", " Front "}, {"Color", ""}, {"  ", "  "}, {"", "Red"}, {"Brand", "OEM"}});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].name, "Placement on Vehicle");
    EXPECT_EQ(kept[0].value, "Front");
    EXPECT_EQ(kept[0].user, 0);
    EXPECT_EQ(kept[1].name, "Brand");
}
