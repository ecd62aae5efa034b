#include "core/partjson.h"

#include "core/cdecimal.h"
#include "core/jsonescape.h"
#include "core/jsonread.h"
#include "core/moneytext.h"
#include "core/textutil.h"

#include <cmath>
#include <exception>

namespace {

using json = nlohmann::json;

// "key" : value
void bare(std::string& out, const char* key, std::string_view value)
{
    out += '"';
    out += key;
    out += "\" : ";
    out += value;
}

// "key" : "escaped text"
void text(std::string& out, const char* key, const wxString& value)
{
    out += '"';
    out += key;
    out += "\" : ";
    append_json_string(out, value);
}

// "key": "escaped text" (the layout of "conditions" and "variations")
void tight_text(std::string& out, const char* key, const wxString& value)
{
    out += '"';
    out += key;
    out += "\": ";
    append_json_string(out, value);
}

// A price or a rate: at most two decimals, no exponent, C locale. A value that
// is not a number would make the list unreadable; it is sent as 0.
std::string money(float value)
{
    return money_text(value);
}

const char* truth(bool b)
{
    return b ? "true" : "false";
}

// Whether the text is a whole decimal number that JSON takes as it stands.
bool is_json_integer(const wxString& text)
{
    const std::string s = to_utf8(text);
    std::size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    if (i >= s.size())
        return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

void write_options(std::string& out, const std::vector<shippingoption>& options, bool international)
{
    out += '[';
    for (std::size_t i = 0; i < options.size(); ++i) {
        const shippingoption& o = options[i];
        if (i)
            out += ',';
        out += '{';
        text(out, "service", o.service);
        out += ',';
        bare(out, "rate", money(o.rate));
        if (international) {
            out += ",\"locations\": [";
            bool first = true;
            for (const wxString& location : o.locations) {
                if (!first)
                    out += ',';
                first = false;
                append_json_string(out, location);
            }
            out += ']';
        }
        out += '}';
    }
    out += ']';
}

// Readers of one member; absent members leave the field alone.
const json* find(const json& o, const char* key)
{
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

void read_text(const json& o, const char* key, wxString& field)
{
    if (const json* v = find(o, key))
        field = jsonread::to_text(*v, key);
}

void read_int(const json& o, const char* key, int& field)
{
    if (const json* v = find(o, key))
        field = jsonread::to_int(*v, key);
}

// A number (or a boolean) as float.
float to_float(const json& v, const char* key)
{
    if (v.is_number())
        return static_cast<float>(v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? 1.0f : 0.0f;
    throw catalogue_format_error(std::string("member \"") + key + "\" must be a number, not " + v.type_name());
}

void read_float(const json& o, const char* key, float& field)
{
    if (const json* v = find(o, key))
        field = to_float(*v, key);
}

void read_flag(const json& o, const char* key, bool& field)
{
    if (const json* v = find(o, key)) {
        if (!v->is_boolean())
            throw catalogue_format_error(std::string("member \"") + key + "\" must be a boolean, not " +
                                         v->type_name());
        field = v->get<bool>();
    }
}

// A number member kept as its decimal text.
std::string integer_text(const json& v, const char* key)
{
    switch (v.type()) {
    case json::value_t::number_integer:
        return std::to_string(v.get<std::int64_t>());
    case json::value_t::number_unsigned:
        return std::to_string(v.get<std::uint64_t>());
    case json::value_t::number_float: {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            throw catalogue_format_error(std::string("member \"") + key + "\" is out of range");
        return std::to_string(static_cast<std::int64_t>(d));
    }
    default:
        throw catalogue_format_error(std::string("member \"") + key + "\" must be a number, not " + v.type_name());
    }
}

// The per-index options: "<prefix>_service<i>" with "<prefix>_rate<i>" while
// the service key is there.
void read_indexed_options(const json& o, const char* prefix, std::vector<shippingoption>& out)
{
    for (int i = 0;; ++i) {
        const std::string n = std::to_string(i);
        const std::string service_key = std::string(prefix) + "_service" + n;
        const json* service = find(o, service_key.c_str());
        if (!service)
            return;
        const std::string rate_key = std::string(prefix) + "_rate" + n;
        shippingoption option;
        option.service = jsonread::to_text(*service, service_key.c_str());
        option.rate = to_float(jsonread::member(o, rate_key.c_str()), rate_key.c_str());
        out.push_back(std::move(option));
    }
}

part read_part(json& element)
{
    using namespace jsonread;
    const json& o = object(element, "the parts list");
    part p;
    read_text(o, "conditions", p.conditions);
    read_int(o, "depth", p.depth);
    p.domestic.flat = false;   // a template read without "domestic_flat" ships calculated
    read_flag(o, "domestic_flat", p.domestic.flat);
    read_text(o, "group", p.group);
    read_text(o, "groups", p.groups);
    read_flag(o, "intl_flat", p.international.flat);
    p.keywords = jsonread::text(o, "keywords");
    read_int(o, "length", p.length);
    p.listing_title = jsonread::text(o, "listing_title");
    read_float(o, "max_price", p.max_price);
    read_float(o, "min_price", p.min_price);
    read_int(o, "min_pictures", p.min_pictures);
    p.title = jsonread::text(o, "title");
    read_text(o, "stock_location", p.stock_location);
    read_text(o, "variations", p.variations);
    read_flag(o, "builtin", p.builtin);
    read_flag(o, "hidden", p.hidden);
    p.id = number(o, "id");
    p.equation.clear();
    read_text(o, "equation", p.equation);
    read_indexed_options(o, "domestic", p.domestic.options);
    read_indexed_options(o, "intl", p.international.options);
    if (const json* shipping = find(o, "shipping")) {
        if (!shipping->is_object())
            throw catalogue_format_error(std::string("member \"shipping\" must be an object, not ") +
                                         shipping->type_name());
        if (const json* d = find(*shipping, "domestic"))
            parse_shipping_options(*d, p.domestic.options);
        if (const json* i = find(*shipping, "intl"))
            parse_shipping_options(*i, p.international.options);
    }
    if (const json* c = find(o, "category"))
        p.category = wxString::FromAscii(integer_text(*c, "category").c_str());
    if (const json* s = find(o, "store_category"))
        p.store_category = wxString::FromAscii(integer_text(*s, "store_category").c_str());
    if (auto it = element.find("specifics"); it != element.end())
        p.specifics_json = std::move(*it);
    read_int(o, "weight_major", p.weight_major);
    read_int(o, "weight_minor", p.weight_minor);
    read_int(o, "width", p.width);
    read_text(o, "image", p.image);
    return p;
}

}

std::int64_t store_category_number(const wxString& store_category,
                                   const std::map<wxString, std::string>& store_categories)
{
    auto it = store_categories.find(store_category);
    return leading_int64(it != store_categories.end() ? it->second : to_utf8(store_category));
}

std::string write_part_json(const part& p, std::int64_t store_category)
{
    std::string out;
    out.reserve(1024);
    out += '{';
    tight_text(out, "conditions", p.conditions);
    out += ',';
    bare(out, "depth", std::to_string(p.depth));
    out += ',';
    bare(out, "domestic_flat", p.domestic.flat ? "1" : "0");
    out += ',';
    text(out, "group", p.group);
    out += ',';
    text(out, "groups", p.groups);
    out += ',';
    bare(out, "intl_flat", p.international.flat ? "1" : "0");
    out += ',';
    text(out, "keywords", p.keywords);
    out += ',';
    bare(out, "length", std::to_string(p.length));
    out += ',';
    text(out, "listing_title", p.listing_title);
    out += ',';
    bare(out, "max_price", money(p.max_price));
    out += ',';
    bare(out, "min_price", money(p.min_price));
    out += ',';
    bare(out, "min_pictures", std::to_string(p.min_pictures));
    out += ',';
    text(out, "title", p.title);
    out += ',';
    text(out, "stock_location", p.stock_location);
    out += ',';
    tight_text(out, "variations", p.variations);
    out += ',';
    bare(out, "builtin", truth(p.builtin));
    out += ',';
    bare(out, "hidden", truth(p.hidden));
    out += ',';
    if (p.id != 0) {
        bare(out, "id", std::to_string(static_cast<unsigned>(p.id)));
        out += ',';
    }
    if (!p.equation.empty()) {
        text(out, "equation", p.equation);
        out += ',';
    }
    out += "\"shipping\": {\"domestic\": ";
    write_options(out, p.domestic.options, false);
    out += ", \"intl\": ";
    write_options(out, p.international.options, true);
    out += "},";
    if (!p.category.empty() && is_json_integer(p.category)) {
        bare(out, "category", to_utf8(p.category));
        out += ',';
    }
    if (store_category != 0) {
        bare(out, "store_category", std::to_string(store_category));
        out += ',';
    }
    out += "\"specifics\" : [";
    const std::vector<specific> specifics =
        p.specifics.empty() ? read_specifics_json(p.specifics_json) : p.specifics;
    std::string one;
    for (std::size_t i = 0; i < specifics.size(); ++i) {
        if (i)
            out += ',';
        one = "{\"name\": ";
        append_json_string(one, specifics[i].name);
        one += ",\"value\": ";
        append_json_string(one, specifics[i].value);
        one += '}';
        out += one;
    }
    out += ']';
    out += ',';
    bare(out, "weight_major", std::to_string(p.weight_major));
    out += ',';
    bare(out, "weight_minor", std::to_string(p.weight_minor));
    out += ',';
    bare(out, "width", std::to_string(p.width));
    out += '}';
    return out;
}

std::string write_part_remove_json(const part& p)
{
    std::string out = "{";
    text(out, "group", p.group);
    out += ',';
    text(out, "title", p.title);
    out += ',';
    bare(out, "builtin", truth(p.builtin));
    out += '}';
    return out;
}

void parse_shipping_options(const json& options, std::vector<shippingoption>& out)
{
    using namespace jsonread;
    if (!options.is_array())
        throw catalogue_format_error(std::string("shipping options must be an array, not ") + options.type_name());
    for (const json& element : options) {
        const json& o = object(element, "the shipping options");
        shippingoption option;
        option.rate = to_float(member(o, "rate"), "rate");
        option.service = jsonread::text(o, "service");
        if (const json* locations = find(o, "locations")) {
            if (!locations->is_array())
                throw catalogue_format_error(std::string("member \"locations\" must be an array, not ") +
                                             locations->type_name());
            for (const json& l : *locations)
                option.locations.insert(to_text(l, "locations"));
        }
        out.push_back(std::move(option));
    }
}

std::vector<specific> read_specifics_json(const json& list)
{
    using namespace jsonread;
    std::vector<specific> out;
    if (list.is_null())
        return out;
    if (!list.is_array())
        throw catalogue_format_error(std::string("the specifics must be an array, not ") + list.type_name());
    out.reserve(list.size());
    for (const json& element : list) {
        const json& o = object(element, "the specifics");
        specific s;
        s.name = jsonread::text(o, "name");
        s.value = jsonread::text(o, "value");
        read_int(o, "user", s.user);
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<part> read_parts_json(std::string_view text)
{
    json doc = jsonread::parse(text);
    jsonread::array(doc, "The parts list");
    std::vector<part> out;
    out.reserve(doc.size());
    for (std::size_t i = 0; i < doc.size(); ++i) {
        try {
            out.push_back(read_part(doc[i]));
        } catch (const catalogue_format_error& e) {
            throw catalogue_format_error("part " + std::to_string(i) + ": " + e.what());
        }
        // Each element is let go once read: the next template's texts take
        // its memory, instead of the whole document going at the end.
        doc[i] = nullptr;
    }
    return out;
}

std::vector<specific>& part::get_specifics()
{
    if (specifics.empty() && !specifics_json.is_null())
        specifics = read_specifics_json(specifics_json);
    return specifics;
}
