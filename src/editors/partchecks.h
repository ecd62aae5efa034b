#pragma once
// What the part template editor does with its boxes on OK, without the
// dialog: reading numbers back, the checks an edited template must pass,
// cleaning its shipping options and collecting its item specifics.
#include "core/money.h"
#include "core/part.h"

#include <wx/string.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A whole-number box (a weight, a size, a count): an empty text gives -1 in
// bulk mode (unchanged), 0 otherwise; any other text must be a count
// (core/moneytext.h: "1,500" -> 1500). False, count untouched, when it is
// not ("12 lb", "3.5", "-2").
bool read_count_text(const wxString& text, bool bulk, int& count);

// What a price or rate of the bulk editor's blank template holds when its box
// was left empty: that amount of each template stays as it is. No box takes
// it (a box takes 0 or more).
inline constexpr money bulk_unchanged_amount = money::from_cents(std::numeric_limits<std::int64_t>::min());

// A price or rate box of the template editor, named `box` in its refusal: a
// money box of 0 or more (core/moneytext.h read_money_box: "1,500" -> 1500,
// "$12.50" -> 12.5, "" -> 0); an empty text gives bulk_unchanged_amount in
// bulk mode. The refusal ("Min. Price must be ..."), the amount untouched;
// empty when read.
std::string read_price_text(const wxString& text, bool bulk, money& price, std::string_view box);

// The rate as a rate box shows it: money_shown (two decimals), empty for 0.
wxString rate_text(money rate);

// The first check an edited template fails, as its message; empty when it
// passes them all.
wxString check_part(const part& p);

// Drops options whose service is empty or "-" and options whose service
// repeats that of an earlier option kept; the rest keep their order.
void clean_shipping_options(std::vector<shippingoption>& options);

// Item specifics from (name, value) rows: both trimmed, and only rows where
// both are non-empty, with user 0.
std::vector<specific> collect_specifics(const std::vector<std::pair<wxString, wxString>>& rows);
