#include "listing/priceequation.h"

#include "core/scriptengine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <stdexcept>

price_statistics offer_statistics(const std::vector<searchresult>& offers, float min_bound, float max_bound)
{
    price_statistics s;
    s.mymax = max_bound == 0 ? std::numeric_limits<float>::max() : max_bound;
    s.mymin = min_bound;
    s.max = std::numeric_limits<float>::min();
    s.min = std::numeric_limits<float>::max();
    float sum = 0;
    std::vector<float> prices;
    prices.reserve(offers.size());
    for (const searchresult& offer : offers) {
        sum = static_cast<float>(static_cast<double>(sum) + offer.price);
        const float price = static_cast<float>(offer.price);
        prices.push_back(price);
        if (price > s.max)
            s.max = price;
        if (price < s.min)
            s.min = price;
    }
    std::sort(prices.begin(), prices.end());
    s.n = static_cast<unsigned>(offers.size());
    if (s.n) {
        s.avg = sum / static_cast<float>(s.n);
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

std::string statistics_script(const price_statistics& s)
{
    return "max=" + general_number(s.max) + ";min=" + general_number(s.min) + ";mymax=" + general_number(s.mymax) +
           ";mymin=" + general_number(s.mymin) + ";med=" + general_number(s.med) + ";avg=" + general_number(s.avg) +
           ";n=" + std::to_string(s.n) + ";function IF(a, b, c) {if (a) return b; return c;}";
}

int month_cents(int month)
{
    return month < 10 ? month + 90 : month;
}

price_texts propose_prices(const std::vector<searchresult>& all_offers, float min_bound, float max_bound,
                           std::string_view equation, int month, ScriptEngine* engine)
{
    // Only dollar prices go into the statistics.
    std::vector<searchresult> offers;
    for (const searchresult& offer : all_offers)
        if (offer.foreign_price.empty())
            offers.push_back(offer);
    if (offers.empty()) {
        const std::string bound = general_number(max_bound);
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

    // A result that is no number (NaN, infinity) or lies beyond what a price
    // field holds (a float) is no price, as a typed amount would not be.
    const double top = std::numeric_limits<float>::max();
    if (!std::isfinite(value.number()) || std::fabs(value.number()) > top)
        throw std::runtime_error("The price equation gave no price: " + general_number(value.number()));
    const float result = static_cast<float>(value.number());
    const float price = static_cast<float>(std::floor(result) + month_cents(month) / 100.0);
    return {general_number(price), general_number(static_cast<double>(price) * 1.5)};
}

int local_month()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_mon;
}
