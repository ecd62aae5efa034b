#pragma once
// The ten listing templates that come with the program, in the folder
// "templates" beside it. The first-run template picker and the template
// chooser of the Settings dialog show them as one gallery picture of two
// columns of five: indexes 0 to 4 are the left column from top to bottom,
// 5 to 9 the right column. Both read a click on that picture through
// template_index_at, so they always agree on which template a click picks.
#include <string>
#include <string_view>

inline constexpr int listing_template_count = 10;

// "black_carbon.html" ... "blueprint.html", by index.
extern const char* const listing_template_files[listing_template_count];

// The folder "templates" beside the running program.
std::string listing_templates_folder();

// The template file as UTF-8 text: each CR LF pair becomes one LF; a file
// that is not valid UTF-8 is read as Windows-1252. Empty when the file
// cannot be opened.
std::string read_listing_template(const std::string& path);

// The bytes as UTF-8: unchanged when they are valid UTF-8, otherwise each byte
// decoded as Windows-1252 (its five unassigned bytes as the C1 controls of
// the same number).
std::string utf8_or_windows_1252(std::string_view bytes);

// The template a click at x, y of the gallery picks: columns 496 pixels wide
// from x = 7, rows 84 pixels high from y = 200, both divisions truncating
// toward zero. -1 outside the two columns of five (a negative column too).
int template_index_at(long long x, long long y);

// A number the way C's conversion reads a leading one: blanks, a sign,
// digits; 0 when there are none. Held far from overflow.
long long leading_decimal(std::string_view text);

// The template that the gallery page's click report picks: its title
// "x,y" (the click within the picture). -1 when the title has no "," after
// its first character, or the click lies outside the two columns.
int template_index_from_title(std::string_view title);
