#include "listing/priceequation.h"

#include "core/moneytext.h"
#include "core/scriptengine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

price_statistics offer_statistics(const std::vector<searchresult>& offers, money min_bound, money max_bound)
{
    price_statistics s;
    s.mymax = max_bound.zero() ? std::numeric_limits<float>::max() : max_bound.dollars();
    s.mymin = min_bound.dollars();
    s.max = std::numeric_limits<float>::min();
    s.min = std::numeric_limits<float>::max();
    double sum = 0;
    std::vector<double> prices;
    prices.reserve(offers.size());
    for (const searchresult& offer : offers) {
        const double price = offer.price.dollars();
        sum += price;
        prices.push_back(price);
        s.max = std::max(s.max, price);
        s.min = std::min(s.min, price);
    }
    std::sort(prices.begin(), prices.end());
    s.n = static_cast<unsigned>(offers.size());
    if (s.n) {
        s.avg = sum / s.n;
        s.med = prices[s.n / 2];
    }
    return s;
}

std::string general_number(double value)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    return std::string(buf, res.ptr);
}

namespace {

// A statistic as the script reads it: six significant digits, as the
// equations have always seen them, unless that loses a cent of an amount
// ($123,456.78 would be 123457); then the shortest text that reads back to
// the very number. The limits that stand for no bound (3.40282e+38) lie
// beyond any amount and keep their six digits.
std::string script_number(double value)
{
    std::string text = general_number(value);
    if (std::fabs(value) > 1000.0 * largest_amount.dollars())
        return text;
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    if (std::round(back * 100) == std::round(value * 100))
        return text;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

}

std::string statistics_script(const price_statistics& s)
{
    return "max=" + script_number(s.max) + ";min=" + script_number(s.min) + ";mymax=" + script_number(s.mymax) +
           ";mymin=" + script_number(s.mymin) + ";med=" + script_number(s.med) + ";avg=" + script_number(s.avg) +
           ";n=" + std::to_string(s.n) + ";function IF(a, b, c) {if (a) return b; return c;}";
}

int month_cents(int month)
{
    return month < 10 ? month + 90 : month;
}

price_texts propose_prices(const std::vector<searchresult>& all_offers, money min_bound, money max_bound,
                           std::string_view equation, int month, ScriptEngine* engine)
{
    // Only dollar prices go into the statistics.
    std::vector<searchresult> offers;
    for (const searchresult& offer : all_offers)
        if (offer.foreign_price.empty())
            offers.push_back(offer);
    if (offers.empty()) {
        const std::string bound = money_shown(max_bound);
        return {bound, bound};
    }
    std::unique_ptr<ScriptEngine> own;
    if (!engine) {
        own = std::make_unique<ScriptEngine>();
        engine = own.get();
    }
    engine->exec(statistics_script(offer_statistics(offers, min_bound, max_bound)));
    const script_value value = engine->eval(equation);
    if (!value.is_number())
        return {"UNSUPPORTED TYPE: " + std::to_string(value.type_number()), std::string()};

    // A result that is no number (NaN, infinity) or lies beyond any amount is
    // no price, as a typed amount would not be.
    const std::optional<money> floor_of = money::from_dollars(std::floor(value.number()));
    if (!std::isfinite(value.number()) || !floor_of)
        throw std::runtime_error("The price equation gave no price: " + general_number(value.number()));
    const money price = *floor_of + money::from_cents(month_cents(month));
    return {money_shown(price), money_shown(one_and_a_half_times(price))};
}

int local_month()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_mon;
}
