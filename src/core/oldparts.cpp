/*
 * Loads the older catalogue's part templates from the settings store. template_indexes finds every
 * n that has a "<n>:Title" value, and read_template reads that template's other "<n>:..." values
 * through the text, dword, value and amount helpers; scan parses the weight and size texts into
 * integer fields with a small pattern language.
 */
#include "core/oldparts.h"

#include "core/cdecimal.h"
#include "core/money.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "platform/settingsstore.h"

#include <wx/arrstr.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <set>
#include <string>

namespace {

using platform::reg_value;

// Reads a pattern of decimal fields and literal words, as scanf does: a
// blank in the pattern matches any white space (also none), a '#' stands
// for a field, every other character must match itself. Returns the number
// of fields read.
int scan(std::string_view text, std::string_view pattern, int* const* fields)
{
    std::size_t t = 0;
    int read = 0;
    for (char p : pattern) {
        if (p == ' ') {
            while (t < text.size() && std::isspace((unsigned char)text[t]))
                ++t;
            continue;
        }
        if (p != '#') {
            if (t >= text.size() || text[t] != p)
                return read;
            ++t;
            continue;
        }
        // For a field, leading blanks and one sign are taken, then at least one digit: "# lb # oz"
        // on "3lb 4 oz" fills 3 and 4, since a blank in the pattern also matches no white space.
        while (t < text.size() && std::isspace((unsigned char)text[t]))
            ++t;
        std::size_t start = t;
        if (t < text.size() && (text[t] == '+' || text[t] == '-'))
            ++t;
        std::size_t digits = t;
        while (t < text.size() && text[t] >= '0' && text[t] <= '9')
            ++t;
        // A missing number stops the scan, leaving this and later fields untouched; fields must
        // have a slot for each '#' in the pattern.
        if (t == digits)
            return read;
        *fields[read++] = leading_int(text.substr(start, t - start));
    }
    return read;
}

std::optional<reg_value> value(int n, const char* name)
{
    return platform::reg_get(old_parts_key, std::to_string(n) + name);
}

wxString text(int n, const char* name)
{
    return read_registry_string(std::string(old_parts_key), (std::to_string(n) + name).c_str());
}

int dword(int n, const char* name, int def)
{
    return read_registry_dword(std::string(old_parts_key), (std::to_string(n) + name).c_str(), def);
}

// A price or cost: a number of cents, or text holding a decimal number.
money amount(int n, const std::string& name)
{
    auto v = platform::reg_get(old_parts_key, std::to_string(n) + name);
    if (!v)
        return {};
    // A DWORD counts cents, so 1250 is 12.50; it is read as a signed 32-bit number.
    if (v->type == reg_value::kind::dword)
        return money::from_cents(static_cast<std::int32_t>(v->dword));
    // Text is read as dollars from its leading decimal number; an amount from_dollars cannot hold
    // becomes money().
    return money::from_dollars(leading_double(v->text)).value_or(money());
}

// The indexes of the templates: every n with a value "<n>:Title".
std::set<int> template_indexes()
{
    std::set<int> out;
    for (const auto& [name, v] : platform::reg_values(old_parts_key)) {
        int n = 0;
        auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
        // Skips names without a leading number and negative indexes such as "-1:Title".
        if (ec != std::errc() || end == name.data() || n < 0)
            continue;
        const std::string_view rest(end, name.size() - std::size_t(end - name.data()));
        // The rest is compared case-insensitively with ":title", so "12:TITLE" counts but "12:Long
        // Title" does not; the set keeps the indexes ascending and each once.
        if (rest.size() == 6 && std::equal(rest.begin(), rest.end(), ":title", [](char a, char b) {
                return std::tolower((unsigned char)a) == b;
            }))
            out.insert(n);
    }
    return out;
}

// The option of one shipping block named by the suffix ("" or " 2").
void read_option(int n, const char* kind, const char* suffix, shippingoption& option)
{
    option.rate = amount(n, std::string(":") + kind + " Shipping Cost" + suffix);
    option.service = text(n, (std::string(":") + kind + " Shipping Service" + suffix).c_str());
}

part read_template(int n)
{
    part p;
    p.title = text(n, ":Title");
    p.listing_title = text(n, ":Long Title");
    p.group = text(n, ":Group");
    p.builtin = dword(n, ":Builtin", 1) != 0;
    p.hidden = dword(n, ":Hidden", 0) != 0;
    if (value(n, ":Store Category"))
        p.store_category = text(n, ":Store Category");
    read_old_weight(to_utf8(text(n, ":Weight")), p.weight_major, p.weight_minor);
    read_old_size(to_utf8(text(n, ":Size")), p.length, p.width, p.depth);
    p.category = text(n, ":Category");
    // Only the exact text "Flat" makes shipping flat; any other text, absent included, gives
    // calculated.
    p.domestic.flat = text(n, ":Domestic Shipping Type") == "Flat";
    p.international.flat = text(n, ":International Shipping Type") == "Flat";
    // Both lists always get two options; the second stays default unless a second domestic cost is
    // stored.
    p.domestic.options.resize(2);
    p.international.options.resize(2);
    read_option(n, "Domestic", "", p.domestic.options[0]);
    read_option(n, "International", "", p.international.options[0]);
    // The domestic second cost alone decides whether both second options, domestic and
    // international, are read.
    if (value(n, ":Domestic Shipping Cost 2")) {
        read_option(n, "Domestic", " 2", p.domestic.options[1]);
        read_option(n, "International", " 2", p.international.options[1]);
    }
    p.keywords = text(n, ":Search Words");
    // Without a stored equation the new part's "avg" stays.
    if (value(n, ":Price Equation"))
        p.equation = text(n, ":Price Equation");
    p.min_price = amount(n, ":Min Price");
    p.max_price = amount(n, ":Max Price");
    if (value(n, ":Default Conditions"))
        p.conditions = wxJoin(wxSplit(text(n, ":Default Conditions"), '\n', '\\'), ',', '\\');
    return p;
}

}

void read_old_weight(std::string_view text, int& pounds, int& ounces)
{
    int* const fields[] = {&pounds, &ounces};
    scan(text, "# lb # oz", fields);
}

void read_old_size(std::string_view text, int& length, int& width, int& depth)
{
    int* const fields[] = {&length, &width, &depth};
    scan(text, "# x # x #", fields);
}

std::vector<part> read_registry_parts()
{
    std::vector<part> out;
    for (int n : template_indexes())
        out.push_back(read_template(n));
    return out;
}
