#pragma once
// The part templates of the older catalogue that earlier versions kept in the
// settings, key "Parts": template n has values named by the decimal n and
// ":Title" (its presence makes the template exist), ":Long Title", ":Group",
// ":Builtin", ":Hidden", ":Store Category", ":Weight", ":Size",
// ":Category", the shipping values, ":Search Words", ":Price Equation",
// ":Min Price", ":Max Price" and ":Default Conditions".
#include "core/part.h"
#include "core/settingkeys.h"

#include <string_view>
#include <vector>

using setting::old_parts_key;

// The older templates in index order (gaps allowed); empty when the key
// holds none.
std::vector<part> read_registry_parts();

// The fields of an older weight "3 lb 4 oz" and size "10 x 8 x 6", read as
// the C pattern "%d lb %d oz" and "%d x %d x %d" read them: decimal numbers
// (a leading 0 is no octal prefix), fields after the first mismatch stay
// as they were.
void read_old_weight(std::string_view text, int& pounds, int& ounces);
void read_old_size(std::string_view text, int& length, int& width, int& depth);
