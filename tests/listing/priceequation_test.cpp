/*
 * Checks how a price equation becomes proposed price texts. offer_statistics reduces offers to
 * max, min, median, average and count, with the seller's bounds as mymin and mymax.
 * statistics_script writes these as script assignments followed by an IF function, and
 * propose_prices runs the equation on that script and formats the result. The worked values trace
 * the formatting: the result's whole dollars, floored so -5.5 gives -6, plus month_cents of the
 * month, and a Buy It Now of one and a half times the price to the cent. So 123.7 in month 2 gives
 * 123.92 and 185.88.
 */
#include "listing/priceequation.h"
#include "core/money.h"

#include "core/moneytext.h"
#include "core/scriptengine.h"
#include "support/localenumbers.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <unistd.h>

namespace {

// Offers at the prices in dollars (to the cent).
std::vector<searchresult> offers(std::initializer_list<double> prices)
{
    std::vector<searchresult> out;
    for (double p : prices) {
        searchresult r;
        // value() requires every price passed to this helper to convert to money.
        r.price = money::from_dollars(p).value();
        out.push_back(r);
    }
    return out;
}

// Every statistics script ends with this definition, which gives equations IF(condition, then,
// otherwise).
const char* const if_function = "function IF(a, b, c) {if (a) return b; return c;}";

using testing_support::german_numbers;

struct worked_value {
    double result;
    int month;
    const char* price;
    const char* buy_it_now;
};

// The proposals are money as the seller sees it: two decimals, no exponent,
// the Buy It Now price to the nearest cent.
const worked_value worked_values[] = {
    {123.7, 2, "123.92", "185.88"},    {30, 2, "30.92", "46.38"},          {99.999, 0, "99.90", "149.85"},
    {0, 10, "0.10", "0.15"},           {-5.5, 9, "-5.01", "-7.52"},        {12345.67, 11, "12345.11", "18517.67"},
    {19, 6, "19.96", "29.94"},         {1e6, 3, "1000000.93", "1500001.40"},
    {999999, 0, "999999.90", "1499999.85"},
};

void expect_worked_values()
{
    for (const auto& w : worked_values) {
        // The equation is only the result's number as text, so the single offer of 10 never enters
        // the outcome; only the formatting is checked.
        price_texts t = propose_prices(offers({10}), {}, {}, general_number(w.result), w.month);
        EXPECT_EQ(t.price, w.price) << w.result;
        EXPECT_EQ(t.buy_it_now, w.buy_it_now) << w.result;
    }
}

}

TEST(PriceEquation, StatisticsScript)
{
    EXPECT_EQ(statistics_script(offer_statistics(offers({10, 20, 60}), {}, {})),
              std::string("max=60;min=10;mymax=3.40282e+38;mymin=0;med=20;avg=30;n=3;") + if_function);

    // Sorted, the offers are 10, 20, 60, 100, so the median is index 2 of four. The bounds 5 and
    // 150 appear as mymin and mymax.
    price_statistics even = offer_statistics(offers({60, 10, 100, 20}), 5_usd, 150_usd);
    EXPECT_EQ(even.med, 60);   // the upper middle one
    EXPECT_EQ(even.avg, 47.5);
    EXPECT_EQ(even.min, 10);
    EXPECT_EQ(even.max, 100);
    EXPECT_EQ(statistics_script(even), std::string("max=100;min=10;mymax=150;mymin=5;med=60;avg=47.5;n=4;") + if_function);

    // A lone offer of 0 never lifts max above its start.
    EXPECT_EQ(statistics_script(offer_statistics(offers({0}), {}, {})),
              std::string("max=1.17549e-38;min=0;mymax=3.40282e+38;mymin=0;med=0;avg=0;n=1;") + if_function);

    // Shipping never counts.
    std::vector<searchresult> shipped = offers({10, 20});
    shipped[0].shipping = 5_usd;
    // (10 + 20) / 2 = 15, even with 5 of shipping on the first offer.
    EXPECT_EQ(offer_statistics(shipped, {}, {}).avg, 15);
}

// The equations see every cent of the offers and bounds, also where six
// significant digits would round them ($123,456.78 was 123457, $1,234,567.89
// 1.23457e+06): a median of $1,234,567.89 proposes $1,234,567.90, not
// $1,234,570.90.
TEST(PriceEquation, LargeAmountsReachTheEquationsToTheCent)
{
    const price_statistics s =
        offer_statistics(offers({123456.78, 1234567.89, 21474836.47}), 100000.01_usd, 21474836.47_usd);
    // The average keeps its full digits: (123456.78 + 1234567.89 + 21474836.47) / 3 =
    // 7610953.713333334.
    EXPECT_EQ(statistics_script(s), std::string("max=21474836.47;min=123456.78;mymax=21474836.47;mymin=100000.01;"
                                                "med=1234567.89;avg=7610953.713333334;n=3;") +
                                        if_function);
    struct {
        const char* equation;
        const char* price;
    } rows[] = {{"med", "1234567.90"}, {"min", "123456.90"}, {"mymin", "100000.90"}, {"max - 0.47", "21474836.90"},
                {"med * 2", "2469135.90"}};
    // Month 0 adds 90 cents to the whole dollars, so each proposal ends in .90.
    for (const auto& r : rows)
        EXPECT_EQ(propose_prices(offers({123456.78, 1234567.89, 21474836.47}), 100000.01_usd, 21474836.47_usd,
                                 r.equation, 0)
                      .price,
                  r.price)
            << r.equation;
}

TEST(PriceEquation, WorkedValues)
{
    expect_worked_values();
    // month_cents gives 90 plus the month for months 0 to 9, and the month itself for 10 and 11:
    // month 2 is 92, month 11 is 11.
    for (int m = 0; m < 12; ++m)
        EXPECT_EQ(month_cents(m), m < 10 ? 90 + m : m);
}

TEST(PriceEquation, WorkedValuesUnderAGermanLocale)
{
    // The same texts are expected as under the C locale, so neither the script nor the formatting
    // may take a decimal comma. For example, 10.5 and 20 average 15.25, and 15.25 times 1.5 is
    // 22.875, giving 22.92 in month 2.
    german_numbers german;
    if (!german.active())
        GTEST_SKIP() << "The locale de_DE.UTF-8 is not installed and could not be generated with localedef; "
                        "the C-locale number format is not checked under a decimal comma.";
    expect_worked_values();
    EXPECT_EQ(statistics_script(offer_statistics(offers({10.5, 20}), {}, 0.5_usd)),
              std::string("max=20;min=10.5;mymax=0.5;mymin=0;med=20;avg=15.25;n=2;") + if_function);
    EXPECT_EQ(propose_prices(offers({10.5, 20}), {}, {}, "avg * 1.5", 2).price, "22.92");
}

TEST(PriceEquation, Equations)
{
    struct {
        std::vector<searchresult> offers;
        money min, max;
        const char* equation;
        int month;
        const char* price;
        const char* buy_it_now;
    } cases[] = {
        {offers({10, 20}), {}, {}, "max*2", 6, "40.96", "61.44"},
        {offers({10, 20, 30, 40, 50, 60}), {}, {}, "IF(n > 5, med, avg)", 0, "40.90", "61.35"},
        {offers({10, 20, 30}), {}, {}, "IF(n > 5, med, avg)", 0, "20.90", "31.35"},
        {offers({100, 200}), {}, {}, "IF(avg > mymax, mymax, avg)", 1, "150.91", "226.37"},   // no max bound
        {offers({100, 200}), {}, 120_usd, "IF(avg > mymax, mymax, avg)", 1, "120.91", "181.37"},
        {offers({1500000}), {}, {}, "max", 0, "1500000.90", "2250001.35"},
        {{}, {}, 150_usd, "avg", 4, "150.00", "150.00"},                    // no offers: no script runs
        {{}, {}, 21474836.47_usd, "avg", 4, "21474836.47", "21474836.47"},
        {{}, {}, {}, "undefined_name", 4, "0.00", "0.00"},
        {offers({10}), {}, {}, "", 4, "UNSUPPORTED TYPE: 0", ""},
        {offers({10}), {}, {}, "'cheap'", 4, "UNSUPPORTED TYPE: 8", ""},
        {offers({10}), {}, {}, "true", 4, "UNSUPPORTED TYPE: 11", ""},
        {offers({10}), {}, {}, "null", 4, "UNSUPPORTED TYPE: 1", ""},
        {offers({10}), {}, {}, "[avg]", 4, "UNSUPPORTED TYPE: 9", ""},
    };
    // With six offers, n > 5 picks the median, 40; with three it picks the average, 20. Without
    // offers, the max bound itself fills both boxes, or 0.00 when there is none, whatever the
    // equation. A result that is not a number gives an UNSUPPORTED TYPE text and no Buy It Now.
    for (const auto& c : cases) {
        price_texts t = propose_prices(c.offers, c.min, c.max, c.equation, c.month);
        EXPECT_EQ(t.price, c.price) << c.equation;
        EXPECT_EQ(t.buy_it_now, c.buy_it_now) << c.equation;
        // What is proposed, the Price box reads back to the same cents.
        if (t.price.rfind("UNSUPPORTED", 0) != 0) {
            EXPECT_EQ(money_shown(*money_value(t.price)), t.price);
        }
    }
}

TEST(PriceEquation, FailingEquationsThrow)
{
    for (const char* equation : {"undefined_name * 2", "avg +", "(function(){ throw 1; })()", "while (true) {}"}) {
        // A fresh engine with a 200 ms limit lets the endless loop end in script_error instead of
        // holding up the test.
        ScriptEngine engine(script_limits{std::chrono::milliseconds(200)});
        EXPECT_THROW(propose_prices(offers({10}), {}, {}, equation, 0, &engine), script_error) << equation;
    }
    // A number that is no price is refused, never clamped into one.
    for (const char* equation : {"NaN", "avg / 0", "-Infinity", "0 / 0", "1e300", "-1e39", "1e15"})
        EXPECT_THROW(propose_prices(offers({10}), {}, {}, equation, 0), std::runtime_error) << equation;
}

TEST(PriceEquation, OffersInAnotherCurrencyAreLeftOut)
{
    std::vector<searchresult> all = offers({10, 20});
    searchresult foreign;
    foreign.foreign_price = "GBP 1000";
    all.push_back(foreign);
    // The foreign offer is left out of n and max: 2 * 100 + 20 = 220, plus 90 cents for month 0.
    EXPECT_EQ(propose_prices(all, {}, {}, "n * 100 + max", 0).price, "220.90");
    // Only foreign offers: as without offers, the maximum bound.
    EXPECT_EQ(propose_prices({foreign}, {}, 150_usd, "n", 0).price, "150.00");
}
