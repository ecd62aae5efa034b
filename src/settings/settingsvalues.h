#pragma once
// How the Settings dialog shows stored values and turns what its controls
// hold back into stored values. Numbers are read and written in the C
// locale whatever the user's locale.
#include "core/moneytext.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Schedule units, in the order of the unit list.
enum class schedule_unit { seconds, minutes, hours, days };
inline constexpr const char* schedule_unit_names[] = {"seconds", "minutes", "hours", "days"};

struct schedule_shown {
    std::int64_t number = 0;
    schedule_unit unit = schedule_unit::seconds;
    bool operator==(const schedule_shown&) const = default;
};

// "Schedule Time" in its largest whole unit, the remainder dropped
// (90 -> 1 minutes, 7200 -> 2 hours).
schedule_shown schedule_from_seconds(std::int64_t seconds);
// Number times the unit's seconds, computed in 64 bits and clamped to the
// range a stored DWORD holds.
int schedule_to_seconds(std::int64_t number, schedule_unit unit);

// "Handling Charge" in whole cents, shown as the seller sees money
// (money_shown: 1999 -> "19.99", 0 -> "0.00").
wxString handling_charge_text(int cents);
// The box's text: a money box of 0 or more (core/moneytext.h
// read_money_box: "0.29" -> 29 cents, "1,000" -> 100000, "" -> 0), or its
// refusal ("Handling charge must be ...", "Handling charge is invalid.").
money_box_reading handling_charge_cents(const wxString& text);

// The whole number at the start of a control's text ("30 days" -> 30,
// "GTC" -> 0, " -5x" -> -5).
int leading_number(const wxString& text);

// Nine amounts, one per band of the surcharge dialog: the "Weight Surcharge"
// and "Size Surcharge" settings as the dialog and the listing read them.
using surcharge_bands = std::array<money, 9>;
// A stored surcharge list: comma separated, backslash escapes a comma; each
// item is read by read_money in the C locale, to the cent; an item without a
// number gives 0, missing items give 0, items after the ninth are left out.
surcharge_bands parse_surcharges(const wxString& stored);
// The nine amounts with six decimals each ("5.000000"), joined with commas.
wxString format_surcharges(const surcharge_bands& bands);

// Duration: "GTC" for 0 days, else "<n> days"; read back by its leading
// number. The choices are the five auction lengths, followed by "30 days"
// and "GTC" while "Auction" is not checked.
wxString duration_text(int days);
wxArrayString duration_choices(bool auction);

// "Title Caps": 0 "As Written", 1 "Initial Caps", 2 "ALL CAPS". Any other
// stored value shows "ALL CAPS".
enum class title_style { all_caps, initial_caps, as_written };
title_style title_style_from_setting(int stored);
int title_caps_setting(bool all_caps, bool initial_caps);

// The 242 codes of the "Country:" list, in the list's order.
const std::vector<std::string>& country_codes();

// Text for an HTML attribute value in double quotes: & " < > escaped.
std::string html_attribute_escape(std::string_view text);

// The template builder page with the stored "My Image" and "Video" as the
// values of its inputs "myimg" and "video".
std::string template_builder_page(std::string_view my_image, std::string_view video);

// A template file's bytes as text: UTF-8 when they are valid UTF-8, else
// Windows-1252; CRLF (and a lone CR) become LF; a leading UTF-8 byte-order
// mark is dropped.
wxString decode_template_bytes(std::string_view bytes);
