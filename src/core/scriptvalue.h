#pragma once
// A value handed back by the script engine: nothing (undefined), null, a truth
// value, a number, a text (UTF-8) or an object (functions and arrays included;
// only its kind travels out of the engine).
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

class script_value {
public:
    enum class kind { empty, null, boolean, number, string, object };

    // The type numbers the price research shows for a value it cannot use as a
    // price ("UNSUPPORTED TYPE: " and the number), in the numbering the catalogue's
    // users know from the engine the price equations were first written for.
    enum type_number_t : int {
        type_empty = 0,
        type_null = 1,
        type_integer = 3,
        type_double = 5,
        type_string = 8,
        type_object = 9,
        type_boolean = 11,
    };

    script_value() = default;
    explicit script_value(bool b) : value_(b) {}
    explicit script_value(double d) : value_(d) {}
    explicit script_value(int i) : value_(static_cast<double>(i)) {}
    explicit script_value(const char* s) : value_(std::string(s)) {}
    explicit script_value(std::string s) : value_(std::move(s)) {}
    static script_value null() { return script_value(null_t{}); }
    static script_value object() { return script_value(object_t{}); }

    kind type() const { return static_cast<kind>(value_.index()); }
    bool is_empty() const { return type() == kind::empty; }
    bool is_number() const { return type() == kind::number; }

    // The contained value; std::bad_variant_access when the value is of another kind.
    bool boolean() const { return std::get<bool>(value_); }
    double number() const { return std::get<double>(value_); }
    const std::string& text() const { return std::get<std::string>(value_); }

    // A number with a whole value within the 32-bit integer range (a price
    // equation such as "max*2" over whole prices gives one).
    bool is_integer() const {
        if (!is_number()) return false;
        double d = number();
        return std::trunc(d) == d && d >= -2147483648.0 && d <= 2147483647.0;
    }

    int type_number() const {
        switch (type()) {
        case kind::empty: return type_empty;
        case kind::null: return type_null;
        case kind::boolean: return type_boolean;
        case kind::number: return is_integer() ? type_integer : type_double;
        case kind::string: return type_string;
        case kind::object: return type_object;
        }
        return type_empty;
    }

    bool operator==(const script_value&) const = default;

private:
    struct null_t {
        bool operator==(const null_t&) const = default;
    };
    struct object_t {
        bool operator==(const object_t&) const = default;
    };
    explicit script_value(null_t n) : value_(n) {}
    explicit script_value(object_t o) : value_(o) {}

    // The order of the alternatives follows `kind`.
    std::variant<std::monostate, null_t, bool, double, std::string, object_t> value_;
};
