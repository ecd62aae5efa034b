#include "core/partjson.h"

#include "core/cdecimal.h"
#include "core/jsonescape.h"
#include "core/jsonread.h"
#include "core/moneytext.h"
#include "core/textutil.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <exception>
#include <optional>
#include <string_view>
#include <unordered_map>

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

// A price or a rate: at most two decimals, no exponent, C locale.
std::string money_json(money value)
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
        bare(out, "rate", money_json(o.rate));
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

// Readers of one member; absent members leave the field alone. The object
// is a JSON object or the members of a list element (element_members).
const json* find(const json& o, const char* key)
{
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

template <class Object>
const json& required(const Object& o, const char* key)
{
    if (const json* v = find(o, key))
        return *v;
    throw catalogue_format_error(std::string("member \"") + key + "\" is missing");
}

template <class Object>
void read_text(const Object& o, const char* key, wxString& field)
{
    if (const json* v = find(o, key))
        field = jsonread::to_text(*v, key);
}

template <class Object>
void read_int(const Object& o, const char* key, int& field)
{
    if (const json* v = find(o, key))
        field = jsonread::to_int(*v, key);
}

// An amount in dollars (a number, or a boolean: 1 or 0), to the nearest cent.
money to_money(const json& v, const char* key)
{
    if (v.is_number()) {
        if (const std::optional<money> amount = money::from_dollars(v.get<double>()))
            return *amount;
        throw catalogue_format_error(std::string("member \"") + key + "\" is out of range");
    }
    if (v.is_boolean())
        return v.get<bool>() ? 1_usd : money();
    throw catalogue_format_error(std::string("member \"") + key + "\" must be a number, not " + v.type_name());
}

template <class Object>
void read_money_member(const Object& o, const char* key, money& field)
{
    if (const json* v = find(o, key))
        field = to_money(*v, key);
}

template <class Object>
void read_flag(const Object& o, const char* key, bool& field)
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
        option.rate = to_money(jsonread::member(o, rate_key.c_str()), rate_key.c_str());
        out.push_back(std::move(option));
    }
}

// The members of one element of the parts list that read_part reads, kept
// as the parser meets them; the element's other members are never kept.
// Of a member given twice, the last counts.
class element_members {
public:
    // Where the member's value goes; null for a member nobody reads.
    json* slot(std::string_view key)
    {
        const auto known = index().find(key);
        if (known != index().end()) {
            present_.set(known->second);
            return &values_[known->second];
        }
        for (std::string_view prefix : {"domestic_service", "domestic_rate", "intl_service", "intl_rate"})
            if (key.substr(0, prefix.size()) == prefix)
                return &numbered_[std::string(key)];
        return nullptr;
    }

    const json* get(const char* key) const
    {
        const std::size_t i = index().at(key);
        return present_.test(i) ? &values_[i] : nullptr;
    }

    json take(const char* key)
    {
        const std::size_t i = index().at(key);
        return present_.test(i) ? std::move(values_[i]) : json();
    }

    // "<prefix>_service<i>" and "<prefix>_rate<i>", as an object.
    const json& numbered() const { return numbered_; }

    void clear()
    {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (present_.test(i))
                values_[i] = nullptr;
        present_.reset();
        if (!numbered_.empty())
            numbered_ = json::object();
    }

private:
    static constexpr std::array<std::string_view, 27> names = {
        "conditions", "depth",    "domestic_flat", "group",          "groups",       "intl_flat",
        "keywords",   "length",   "listing_title", "max_price",      "min_price",    "min_pictures",
        "title",      "stock_location", "variations", "builtin",     "hidden",       "id",
        "equation",   "shipping", "category",      "store_category", "specifics",    "weight_major",
        "weight_minor", "width",  "image"};

    static const std::unordered_map<std::string_view, std::size_t>& index()
    {
        // Never destroyed: a download may still be read on its thread as
        // the program ends.
        static const auto* map = new std::unordered_map<std::string_view, std::size_t>([] {
            std::unordered_map<std::string_view, std::size_t> m;
            for (std::size_t i = 0; i < names.size(); ++i)
                m.emplace(names[i], i);
            return m;
        }());
        return *map;
    }

    std::array<json, names.size()> values_;
    std::bitset<names.size()> present_;
    json numbered_ = json::object();
};

const json* find(const element_members& o, const char* key)
{
    return o.get(key);
}

// Reads the members into p, a template as a new one is.
void read_part(element_members& o, part& p)
{
    read_text(o, "conditions", p.conditions);
    read_int(o, "depth", p.depth);
    p.domestic.flat = false;   // a template read without "domestic_flat" ships calculated
    read_flag(o, "domestic_flat", p.domestic.flat);
    read_text(o, "group", p.group);
    read_text(o, "groups", p.groups);
    read_flag(o, "intl_flat", p.international.flat);
    p.keywords = jsonread::to_text(required(o, "keywords"), "keywords");
    read_int(o, "length", p.length);
    p.listing_title = jsonread::to_text(required(o, "listing_title"), "listing_title");
    read_money_member(o, "max_price", p.max_price);
    read_money_member(o, "min_price", p.min_price);
    read_int(o, "min_pictures", p.min_pictures);
    p.title = jsonread::to_text(required(o, "title"), "title");
    read_text(o, "stock_location", p.stock_location);
    read_text(o, "variations", p.variations);
    read_flag(o, "builtin", p.builtin);
    read_flag(o, "hidden", p.hidden);
    p.id = jsonread::to_int(required(o, "id"), "id");
    p.equation.clear();
    read_text(o, "equation", p.equation);
    read_indexed_options(o.numbered(), "domestic", p.domestic.options);
    read_indexed_options(o.numbered(), "intl", p.international.options);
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
    p.specifics_json = o.take("specifics");
    read_int(o, "weight_major", p.weight_major);
    read_int(o, "weight_minor", p.weight_minor);
    read_int(o, "width", p.width);
    read_text(o, "image", p.image);
}

// About how many templates a parts list holds, for the reader to reserve:
// the objects in the array at its top, counted by a scan of brackets and
// quotes (no parse). Never more than one for each 64 bytes of the text,
// fewer than the smallest template takes, however the text is made.
std::size_t count_list_templates(std::string_view text)
{
    std::size_t depth = 0, objects = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            objects += c == '{' && depth == 1;
            ++depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::min(objects, text.size() / 64);
}

// Reads the templates straight from the parser's events, one element at a
// time: the whole document is never built. Values of the members read_part
// reads are kept (a nested one built whole by the parser's own builder);
// everything else is passed over, depth counted, nothing recursing. A
// format fault is kept and thrown once the parser has read the text to its
// end, so that a text that is not JSON throws the parser's exception
// wherever its fault lies, as a whole parse would.
class parts_list_reader {
public:
    std::vector<part> parts;

    void finish() const
    {
        if (fault_)
            throw catalogue_format_error(*fault_);
    }

    // Scalars: into the nested value being built, else where the parser is.
    bool null() { return nested_ > 0 ? !builder_ || builder_->null() : value(json()); }
    bool boolean(bool v) { return nested_ > 0 ? !builder_ || builder_->boolean(v) : value(json(v)); }
    bool number_integer(json::number_integer_t v)
    {
        return nested_ > 0 ? !builder_ || builder_->number_integer(v) : value(json(v));
    }
    bool number_unsigned(json::number_unsigned_t v)
    {
        return nested_ > 0 ? !builder_ || builder_->number_unsigned(v) : value(json(v));
    }
    bool number_float(json::number_float_t v, const json::string_t& text)
    {
        return nested_ > 0 ? !builder_ || builder_->number_float(v, text) : value(json(v));
    }
    bool string(json::string_t& v) { return nested_ > 0 ? !builder_ || builder_->string(v) : value(json(std::move(v))); }
    bool binary(json::binary_t& v) { return nested_ > 0 ? !builder_ || builder_->binary(v) : value(json::binary(v)); }

    bool start_object(std::size_t n)
    {
        if (nested_ > 0)
            return enter([&] { return builder_->start_object(n); });
        if (fault_)
            return true;
        switch (level_) {
        case level::outside:
            return wrong(jsonread::array, json::value_t::object, "The parts list");
        case level::list:
            members_.clear();
            level_ = level::element;
            return true;
        case level::element:
            return begin_nested([&] { return builder_->start_object(n); });
        }
        return true;
    }

    bool start_array(std::size_t n)
    {
        if (nested_ > 0)
            return enter([&] { return builder_->start_array(n); });
        if (fault_)
            return true;
        switch (level_) {
        case level::outside:
            level_ = level::list;
            return true;
        case level::list:
            return wrong(jsonread::object, json::value_t::array, "the parts list");
        case level::element:
            return begin_nested([&] { return builder_->start_array(n); });
        }
        return true;
    }

    bool key(json::string_t& k)
    {
        if (nested_ > 0)
            return builder_ ? builder_->key(k) : true;
        target_ = fault_ ? nullptr : members_.slot(k);
        return true;
    }

    bool end_object()
    {
        if (nested_ > 0)
            return leave([&] { return builder_->end_object(); });
        if (fault_ || level_ != level::element)
            return true;
        level_ = level::list;
        parts.emplace_back();
        try {
            read_part(members_, parts.back());
        } catch (const catalogue_format_error& e) {
            parts.pop_back();
            fault_ = "part " + std::to_string(parts.size()) + ": " + e.what();
        }
        return true;
    }

    bool end_array()
    {
        if (nested_ > 0)
            return leave([&] { return builder_->end_array(); });
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex)
    {
        // What the whole parse throws.
        switch ((ex.id / 100) % 100) {
        case 1: throw *static_cast<const json::parse_error*>(&ex);
        case 4: throw *static_cast<const json::out_of_range*>(&ex);
        default: throw std::runtime_error(ex.what());
        }
    }

private:
    enum class level { outside, list, element };

    // A scalar where the list, an element or a member's value must be.
    bool value(json v)
    {
        if (fault_)
            return true;
        switch (level_) {
        case level::outside:
            return wrong(jsonread::array, v.type(), "The parts list");
        case level::list:
            return wrong(jsonread::object, v.type(), "the parts list");
        case level::element:
            if (target_)
                *target_ = std::move(v);
            return true;
        }
        return true;
    }

    // The fault of a value of the wrong type where the list or an element
    // must be, in the words of the checks of a whole document. Everything
    // after it is passed over.
    bool wrong(const json& (*check)(const json&, const char*), json::value_t type, const char* what)
    {
        try {
            check(json(type), what);
        } catch (const catalogue_format_error& e) {
            fault_ = level_ == level::list ? "part " + std::to_string(parts.size()) + ": " + e.what() : e.what();
        }
        return true;
    }

    template <class Start>
    bool begin_nested(Start start)
    {
        nested_ = 1;
        if (!target_)
            return true;
        builder_.emplace(*target_);
        return start();
    }

    template <class Step>
    bool enter(Step step)
    {
        ++nested_;
        return builder_ ? step() : true;
    }

    template <class Step>
    bool leave(Step step)
    {
        const bool ok = builder_ ? step() : true;
        if (--nested_ == 0)
            builder_.reset();
        return ok;
    }

    level level_ = level::outside;
    element_members members_;
    json* target_ = nullptr;
    int nested_ = 0;   // depth within a nested value being built or passed over
    std::optional<nlohmann::detail::json_sax_dom_parser<json>> builder_;
    std::optional<std::string> fault_;
};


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
    bare(out, "max_price", money_json(p.max_price));
    out += ',';
    bare(out, "min_price", money_json(p.min_price));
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
        option.rate = to_money(member(o, "rate"), "rate");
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
    parts_list_reader reader;
    // Every template is read in its place: a template is costly to copy,
    // and a growing list would copy them all (its texts cannot be moved).
    reader.parts.reserve(count_list_templates(text));
    json::sax_parse(text.begin(), text.end(), &reader);
    reader.finish();
    return std::move(reader.parts);
}

std::vector<specific>& part::get_specifics()
{
    if (specifics.empty() && !specifics_json.is_null())
        specifics = read_specifics_json(specifics_json);
    return specifics;
}
