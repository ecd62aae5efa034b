#pragma once
// The price step of the research: statistics of the current offers, the part
// template's price equation evaluated over them in the script engine, and the
// Price and Buy It Now texts with the cents that mark the month of listing.
//
// The script's numbers are written in the general format with six
// significant digits and a point, whatever the locale, as its equations
// expect, and with every digit where six would lose a cent of an amount
// (max=123456.78, not 123457); the proposed prices are money as the seller sees it
// (money_shown: two decimals).
#include "core/money.h"
#include "ebay/search.h"

#include <string>
#include <string_view>
#include <vector>

class ScriptEngine;

// The numbers the equations see, in dollars.
struct price_statistics {
    double max = 0;     // highest offer price (starts at the smallest normal float)
    double min = 0;     // lowest offer price
    double mymax = 0;   // the maximum bound; the largest float when the bound is 0
    double mymin = 0;   // the minimum bound
    double med = 0;     // sorted prices at n / 2
    double avg = 0;     // sum / n
    unsigned n = 0;
};

// Over the offers' prices (shipping is not counted). Offers must not be empty.
price_statistics offer_statistics(const std::vector<searchresult>& offers, money min_bound, money max_bound);

// "max=60;min=10;mymax=3.40282e+38;mymin=0;med=20;avg=30;n=3;function IF(a, b, c) {if (a) return b; return c;}"
std::string statistics_script(const price_statistics& s);

// Six significant digits, trailing zeros dropped, exponent form below 1e-4
// and from 1e6 on, always a point: 123.92, 3.40282e+38.
std::string general_number(double value);

// The cents of a listing made in a month (0 January .. 11 December): .90 to
// .99 for January to October, .10 and .11 for November and December.
int month_cents(int month);

struct price_texts {
    std::string price;
    std::string buy_it_now;
};

// The whole step. Offers priced in another currency are left out. Without
// offers both texts are the maximum bound. Otherwise
// the equation is evaluated over the statistics (a fresh engine when none is
// given): a number r gives the price floor(r) plus the month's cents and the
// Buy It Now price one and a half times that, to the nearest cent (halves
// away from zero); any other value gives "UNSUPPORTED TYPE: " and its type
// number, and no Buy It Now text. The prices are written by money_shown.
// Throws script_error when the equation fails (a syntax error, a name the
// statistics do not define, a run-time error, the time limit), and
// std::runtime_error when its number is NaN, infinite or beyond any amount
// money holds.
price_texts propose_prices(const std::vector<searchresult>& offers, money min_bound, money max_bound,
                           std::string_view equation, int month, ScriptEngine* engine = nullptr);

// The month (0 January .. 11 December) of the local date now.
int local_month();
