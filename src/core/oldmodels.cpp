/*
 * Loads the older catalogue's vehicle models from the settings store into model records, one per
 * consecutive index from 0, each with its consecutive year ranges. read_old_years turns a stored
 * years text into four-digit first and last years by way of read_decimal and full_year.
 */
#include "core/oldmodels.h"

#include "core/settings.h"
#include "platform/settingsstore.h"

#include <cctype>
#include <charconv>
#include <string>

namespace {

bool old_model_exists(const std::string& name)
{
    return platform::reg_get(old_models_key, name).has_value();
}

wxString old_model_text(const std::string& name)
{
    return read_registry_string(std::string(old_models_key), name.c_str());
}

// A decimal number with optional leading white space and sign, as the C
// conversion %d reads it. Returns false when there is none (or it does not
// fit an int); pos moves past what was read.
bool read_decimal(std::string_view s, size_t& pos, int& value)
{
    while (pos < s.size() && std::isspace((unsigned char)s[pos]))
        ++pos;
    size_t start = pos;
    // A '+' is stepped over because from_chars takes a '-' but not a '+'; on any failure value is
    // left as it was.
    if (pos < s.size() && s[pos] == '+')
        ++start;
    auto [end, ec] = std::from_chars(s.data() + start, s.data() + s.size(), value);
    if (ec != std::errc())
        return false;
    pos = size_t(end - s.data());
    return true;
}

int full_year(int year)
{
    // Two-digit years pivot at 70: 5 gives 2005, 99 gives 1999, and 1998 stays; 0 also becomes
    // 2000, so a text without a number yields 2000 to 2000.
    if (year < 70)
        return year + 2000;
    if (year < 1900)
        return year + 1900;
    return year;
}

}

std::pair<int, int> read_old_years(std::string_view text)
{
    int first = 0;
    int last = 0;
    size_t pos = 0;
    // The '-' must follow the first number at once: "05-09" gives 2005 to 2009, but "05 - 09"
    // stops at the blank and gives 2005 to 2005.
    if (read_decimal(text, pos, first) && pos < text.size() && text[pos] == '-') {
        ++pos;
        if (!read_decimal(text, pos, last))
            last = 0;
    }
    if (last == 0 && first != 0)
        last = first;
    return {full_year(first), full_year(last)};
}

std::vector<model> read_registry_models()
{
    std::vector<model> out;
    // Models are read until the first missing "<n> Make", so a gap in the indexes ends the list.
    for (int n = 0;; ++n) {
        const std::string id = std::to_string(n);
        if (!old_model_exists(id + " Make"))
            break;
        model m;
        m.make = old_model_text(id + " Make");
        m.keywords = old_model_text(id + " Search");
        m.store_category = old_model_text(id + " Store Category");
        m.title = old_model_text(id + " Title");
        // Builtin reads as 1 and Hidden as 0 when the value is absent.
        m.builtin = read_registry_dword(std::string(old_models_key), (id + " Builtin").c_str(), 1) != 0;
        m.hidden = read_registry_dword(std::string(old_models_key), (id + " Hidden").c_str(), 0) != 0;
        for (int r = 0;; ++r) {
            // Range 0 of model 3 is named "3 Model", range 1 is "31 Model".
            const std::string prefix = r == 0 ? id : id + std::to_string(r);
            if (!old_model_exists(prefix + " Model"))
                break;
            modelrange range;
            range.name = old_model_text(prefix + " Model");
            if (old_model_exists(prefix + " Submodel"))
                range.submodel = old_model_text(prefix + " Submodel");
            auto [first, last] = read_old_years(old_model_text(prefix + " Years").utf8_string());
            range.firstyear = first;
            range.lastyear = last;
            m.ranges.push_back(std::move(range));
        }
        out.push_back(std::move(m));
    }
    return out;
}
