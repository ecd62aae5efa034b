/*
 * Writes a set of model years as title text: year_list_text splits the sorted set into runs of
 * consecutive years and joins each run's run_text with " / ", while year_range_text writes the
 * whole set as one run from smallest to largest, so it reads right only for a gap-free set.
 */
#include "listing/yeartexts.h"

#include <iterator>

namespace {

// One run of consecutive years, first to last.
std::string run_text(int first, int last)
{
    if (first == last)
        return std::to_string(first);
    if (last == first + 1)
        return std::to_string(first) + ' ' + std::to_string(last);
    return short_year(first) + '-' + short_year(last);
}

}

bool contiguous_years(const std::set<int>& years)
{
    if (years.empty())
        return false;
    // Widened to long long so max - min + 1 cannot overflow int; {2005, 2006, 2008} gives 3
    // against 2008 - 2005 + 1 = 4, so false.
    return static_cast<long long>(years.size()) == static_cast<long long>(*years.rbegin()) - *years.begin() + 1;
}

std::string short_year(int year)
{
    int two = year % 100;
    if (two < 0)
        two = -two;
    std::string out;
    out += char('0' + two / 10);
    out += char('0' + two % 10);
    return out;
}

std::string year_range_text(const std::set<int>& years)
{
    if (years.empty())
        return {};
    return run_text(*years.begin(), *years.rbegin());
}

std::string year_list_text(const std::set<int>& years)
{
    std::string out;
    auto it = years.begin();
    while (it != years.end()) {
        const int first = *it;
        int last = first;
        auto next = std::next(it);
        while (next != years.end() && static_cast<long long>(*next) == static_cast<long long>(last) + 1) {
            last = *next;
            ++next;
        }
        if (!out.empty())
            out += " / ";
        out += run_text(first, last);
        it = next;
    }
    return out;
}
