#pragma once
// The vehicle models of the older catalogue that earlier versions kept in the
// settings, key "Models": model n has the values "<n> Make", "<n> Search",
// "<n> Store Category", "<n> Title", "<n> Builtin" and "<n> Hidden"; its
// ranges r have "<n><r> Model", "<n><r> Submodel" and "<n><r> Years", r left
// out for the first range.
#include "core/model.h"
#include "core/settingkeys.h"

#include <string_view>
#include <utility>
#include <vector>

using setting::old_models_key;

// The older models in order; empty when the key holds none.
std::vector<model> read_registry_models();

// The years of an older years text "<first>-<last>", read as decimal numbers
// ("05-09" is 2005 to 2009): a missing number reads as 0, a missing last
// year takes the first, two-digit years below 70 are 20xx and the others
// below 1900 are 19xx.
std::pair<int, int> read_old_years(std::string_view text);
