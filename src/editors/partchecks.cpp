/*
 * Reads the part template editor's count and price boxes back into numbers, checks an edited
 * template and tidies its shipping options and item specifics. Each function stands alone, keeps
 * no state and needs no call order.
 */
#include "editors/partchecks.h"

#include "core/moneytext.h"
#include "core/textutil.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <set>

bool read_count_text(const wxString& text, bool bulk, int& count)
{
    // Emptiness is judged by read_money, the same reader the price boxes use, so in bulk mode a
    // count box counts as empty exactly when a price box would.
    if (bulk && read_money(to_utf8(text)).kind == money_kind::empty) {
        count = -1;
        return true;
    }
    const std::optional<int> n = read_count_box(to_utf8(text));
    if (!n)
        return false;
    count = *n;
    return true;
}

std::string read_price_text(const wxString& text, bool bulk, money& price, std::string_view box)
{
    if (bulk && read_money(to_utf8(text)).kind == money_kind::empty) {
        // An empty refusal means success here too, so the caller has to compare price with
        // bulk_unchanged_amount before using it as money.
        price = bulk_unchanged_amount;
        return {};
    }
    const money_box_reading read = read_money_box(to_utf8(text), box, money_range::zero_or_more);
    if (!read.amount)
        return read.refusal;
    price = *read.amount;
    return {};
}

wxString rate_text(money rate)
{
    // Zero shows as an empty box, and an empty box reads back as 0 outside bulk mode, so the value
    // round-trips.
    return rate.zero() ? wxString() : wxString::FromUTF8(money_shown(rate));
}

wxString check_part(const part& p)
{
    // The checks run in this fixed order and stop at the first failure, so only one message is
    // given at a time.
    if (p.title.empty())
        return "Title is required.";
    if (p.listing_title.empty())
        return "Listing title is required.";
    if (p.category.empty())
        return "Category is required.";
    if (p.keywords.empty())
        return "Price search words is required.";
    if (p.equation.empty())
        return "Price equation is required.";
    // Only the first domestic option's service is checked; later empty ones are left to
    // clean_shipping_options.
    if (p.domestic.options.empty() || p.domestic.options.front().service.empty())
        return "Domestic shipping service is required.";
    // Both weight fields at 0 pass only when domestic and international are both flat; flat
    // domestic with calculated international fails.
    if (p.weight_major == 0 && p.weight_minor == 0 && !(p.domestic.flat && p.international.flat))
        return "Weight is required for calculated shipping.";
    return {};
}

void clean_shipping_options(std::vector<shippingoption>& options)
{
    std::set<wxString> seen;
    std::vector<shippingoption> kept;
    for (shippingoption& o : options) {
        // insert(...).second is false for a service already seen, so the first option with a
        // service wins; empty and "-" are skipped before insert and never enter seen.
        if (o.service.empty() || o.service == "-" || !seen.insert(o.service).second)
            continue;
        kept.push_back(std::move(o));
    }
    options = std::move(kept);
}

std::vector<specific> collect_specifics(const std::vector<std::pair<wxString, wxString>>& rows)
{
    std::vector<specific> out;
    // The pair is taken by value so trimming leaves the caller's rows unchanged.
    for (auto [name, value] : rows) {
        name.Trim(true).Trim(false);
        value.Trim(true).Trim(false);
        if (!name.empty() && !value.empty())
            out.push_back({name, value, 0});
    }
    return out;
}
