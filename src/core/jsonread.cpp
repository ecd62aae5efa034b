/*
 * Turns parsed catalogue JSON into checked C++ values: parse gives the tree, array and object
 * check its shape, and member finds a required key. to_text and to_int each convert one value, so
 * text, flag, number and text_or are each a lookup followed by a conversion. Every failure of
 * shape, presence, type or range throws catalogue_format_error, whose message names the member or
 * the list.
 */
#include "core/jsonread.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace jsonread {

namespace {

// Marked noreturn so that a caller such as to_int may end a path with it and needs no return value
// after it.
[[noreturn]] void wrong_type(const char* key, const char* expected, const json& value)
{
    throw catalogue_format_error(std::string("member \"") + key + "\" must be " + expected + ", not " +
                                 value.type_name());
}

}

json parse(std::string_view text)
{
    return json::parse(text.begin(), text.end());
}

const json& array(const json& value, const char* what)
{
    if (!value.is_array())
        throw catalogue_format_error(std::string(what) + " must be a JSON array, not " + value.type_name());
    return value;
}

const json& object(const json& value, const char* what)
{
    if (!value.is_object())
        throw catalogue_format_error(std::string("an element of ") + what + " must be an object, not " +
                                     value.type_name());
    return value;
}

const json& member(const json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end())
        throw catalogue_format_error(std::string("member \"") + key + "\" is missing");
    return *it;
}

wxString to_text(const json& value, const char* key)
{
    if (!value.is_string())
        wrong_type(key, "a string", value);
    const std::string& s = value.get_ref<const std::string&>();
    // Most texts are ASCII, which needs no decoding.
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return wxString::FromAscii(s.data(), s.size());
    return wxString::FromUTF8(s.data(), s.size());
}

int to_int(const json& value, const char* key)
{
    switch (value.type()) {
    case json::value_t::number_integer: {
        const std::int64_t n = value.get<std::int64_t>();
        // An int64 outside int throws instead of wrapping; for example 3000000000 is refused.
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw catalogue_format_error(std::string("member \"") + key + "\" is out of range");
        return static_cast<int>(n);
    }
    case json::value_t::number_unsigned: {
        const std::uint64_t n = value.get<std::uint64_t>();
        // An unsigned value cannot be negative, so only the upper limit is checked.
        if (n > std::uint64_t(std::numeric_limits<int>::max()))
            throw catalogue_format_error(std::string("member \"") + key + "\" is out of range");
        return static_cast<int>(n);
    }
    case json::value_t::number_float: {
        double d = value.get<double>();
        // The bounds lie one past each int limit, so any finite value whose truncation fits is
        // accepted: 2.9 gives 2 and -2147483648.5 gives -2147483648, while NaN, infinities and
        // 2147483648.0 throw.
        if (!std::isfinite(d) || d <= double(std::numeric_limits<int>::min()) - 1 ||
            d >= double(std::numeric_limits<int>::max()) + 1)
            throw catalogue_format_error(std::string("member \"") + key + "\" is out of range");
        return static_cast<int>(d);
    }
    case json::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    default:
        // Strings, null, arrays and objects end here.
        wrong_type(key, "a number", value);
    }
}

wxString text(const json& object, const char* key)
{
    return to_text(member(object, key), key);
}

bool flag(const json& object, const char* key)
{
    const json& v = member(object, key);
    if (!v.is_boolean())
        wrong_type(key, "a boolean", v);
    return v.get<bool>();
}

int number(const json& object, const char* key)
{
    return to_int(member(object, key), key);
}

wxString text_or(const json& object, const char* key, const wxString& absent)
{
    auto it = object.find(key);
    // A member that is present but has the wrong type still throws; only a missing one gives
    // absent.
    return it == object.end() ? absent : to_text(*it, key);
}

}
