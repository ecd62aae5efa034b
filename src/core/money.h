#pragma once
// An amount of money in whole cents: what the seller types into a money box,
// what goes to eBay and the maker's server, what a history record keeps and
// what comes back from it. Whole cents hold every amount the program takes
// exactly, where binary floating point loses cents (a float already above
// $131,072). Texts of amounts are core/moneytext.h's.
#include <cstdint>
#include <optional>

class money {
public:
    constexpr money() = default;
    static constexpr money from_cents(std::int64_t cents)
    {
        money m;
        m.cents_ = cents;
        return m;
    }
    // The amount to the nearest cent (halves away from zero); nothing for a
    // value that is not finite or lies beyond a thousand times the largest
    // amount a box takes.
    static std::optional<money> from_dollars(double dollars);

    constexpr std::int64_t cents() const { return cents_; }
    // In dollars, for arithmetic that is no money of its own (statistics, a
    // script's numbers, a ratio).
    constexpr double dollars() const { return static_cast<double>(cents_) / 100; }
    constexpr bool zero() const { return cents_ == 0; }

    friend constexpr bool operator==(money a, money b) { return a.cents_ == b.cents_; }
    friend constexpr bool operator!=(money a, money b) { return a.cents_ != b.cents_; }
    friend constexpr bool operator<(money a, money b) { return a.cents_ < b.cents_; }
    friend constexpr bool operator>(money a, money b) { return a.cents_ > b.cents_; }
    friend constexpr bool operator<=(money a, money b) { return a.cents_ <= b.cents_; }
    friend constexpr bool operator>=(money a, money b) { return a.cents_ >= b.cents_; }
    friend constexpr money operator+(money a, money b) { return from_cents(a.cents_ + b.cents_); }
    friend constexpr money operator-(money a, money b) { return from_cents(a.cents_ - b.cents_); }
    friend constexpr money operator-(money a) { return from_cents(-a.cents_); }
    money& operator+=(money other)
    {
        cents_ += other.cents_;
        return *this;
    }

private:
    std::int64_t cents_ = 0;
};

// One and a half times the amount, to the nearest cent (halves away from
// zero): the Buy It Now price proposed beside a price.
constexpr money one_and_a_half_times(money amount)
{
    const std::int64_t three_halves = amount.cents() * 3;
    return money::from_cents((three_halves + (three_halves < 0 ? -1 : 1)) / 2);
}

// The largest amount a money box takes: INT_MAX cents, what a history
// record's number holds.
inline constexpr money largest_amount = money::from_cents(2147483647);

// An amount written in dollars in the program's own code and tests
// (19.99_usd); rounded to the cent.
constexpr money operator""_usd(long double dollars)
{
    const long double cents = dollars * 100;
    return money::from_cents(static_cast<std::int64_t>(cents < 0 ? cents - 0.5L : cents + 0.5L));
}
constexpr money operator""_usd(unsigned long long dollars)
{
    return money::from_cents(static_cast<std::int64_t>(dollars) * 100);
}
