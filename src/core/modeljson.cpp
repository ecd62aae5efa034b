/*
 * Writes vehicle models as the server's JSON array and reads them back. write_models_json builds
 * the text by hand, member by member: append_string_member writes escaped texts and
 * append_bare_member writes numbers and booleans. read_models_json parses through jsonread and
 * turns each element into a model with read_model, which checks each member's presence and type. A
 * format error gets the element's index in front of its message.
 */
#include "core/modeljson.h"

#include "core/jsonescape.h"
#include "core/jsonread.h"

#include <exception>

namespace {

void append_string_member(std::string& out, const char* key, const wxString& value)
{
    out += '"';
    out += key;
    out += "\": ";
    append_json_string(out, value);
}

void append_bare_member(std::string& out, const char* key, const std::string& value)
{
    out += '"';
    out += key;
    // Puts a blank before the colon, unlike append_string_member; both spacings are part of the
    // byte layout the writer keeps.
    out += "\" : ";
    out += value;
}

const char* bool_text(bool b)
{
    return b ? "true" : "false";
}

// A model year: 0 (not set) or within the model years.
int year(const nlohmann::json& o, const char* key)
{
    // Accepts whatever jsonread::number accepts, so 2005.7 reads as 2005, and true reads as 1,
    // which then fails the year check.
    const int y = jsonread::number(o, key);
    if (!is_model_year(y))
        throw catalogue_format_error(std::string("member \"") + key + "\" is not a model year: " + std::to_string(y));
    return y;
}

model read_model(const nlohmann::json& element)
{
    using namespace jsonread;
    const auto& o = object(element, "the models");
    model m;
    m.make = text(o, "make");
    m.keywords = text(o, "keywords");
    m.title = text(o, "title");
    m.store_category = text_or(o, "store_category", {});
    m.vehicle_type = text_or(o, "vehicle_type", {});
    const auto& ranges = member(o, "submodels");
    if (!ranges.is_array())
        throw catalogue_format_error(std::string("member \"submodels\" must be an array, not ") + ranges.type_name());
    m.ranges.reserve(ranges.size());
    for (const auto& r : ranges) {
        // The text names the list in the error: "an element of "submodels" must be an object".
        const auto& ro = object(r, "\"submodels\"");
        modelrange range;
        range.name = text(ro, "name");
        range.submodel = text_or(ro, "submodel", {});
        range.firstyear = year(ro, "firstyear");
        range.lastyear = year(ro, "lastyear");
        m.ranges.push_back(std::move(range));
    }
    // The flags are read after the ranges, so a model with both a bad range and a bad flag reports
    // the range.
    m.builtin = flag(o, "builtin");
    m.hidden = flag(o, "hidden");
    return m;
}

}

std::string write_models_json(const std::vector<model>& models)
{
    std::string out;
    out.reserve(models.size() * 256 + 2);
    out += '[';
    for (size_t i = 0; i < models.size(); ++i) {
        const model& m = models[i];
        if (i)
            out += ',';
        out += '{';
        append_string_member(out, "make", m.make);
        out += ',';
        append_string_member(out, "keywords", m.keywords);
        out += ',';
        append_string_member(out, "title", m.title);
        out += ',';
        append_string_member(out, "store_category", m.store_category);
        out += ',';
        append_string_member(out, "vehicle_type", m.vehicle_type);
        out += ",\"submodels\": [";
        for (size_t r = 0; r < m.ranges.size(); ++r) {
            const modelrange& range = m.ranges[r];
            if (r)
                out += ',';
            out += '{';
            append_string_member(out, "name", range.name);
            out += ',';
            append_string_member(out, "submodel", range.submodel);
            out += ',';
            // Years that came through year() are 0 or 1900 to 2100, so the cast to unsigned keeps
            // their digits.
            append_bare_member(out, "firstyear", std::to_string(unsigned(range.firstyear)));
            out += ',';
            append_bare_member(out, "lastyear", std::to_string(unsigned(range.lastyear)));
            out += '}';
        }
        out += "],";
        append_bare_member(out, "builtin", bool_text(m.builtin));
        out += ',';
        append_bare_member(out, "hidden", bool_text(m.hidden));
        out += '}';
    }
    out += ']';
    return out;
}

std::vector<model> read_models_json(std::string_view text)
{
    const auto doc = jsonread::parse(text);
    const auto& list = jsonread::array(doc, "The models");
    std::vector<model> out;
    out.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        try {
            out.push_back(read_model(list[i]));
        } catch (const catalogue_format_error& e) {
            // Only format errors get the index, as in "model 3: member "make" is missing"; other
            // exceptions pass through without it.
            throw catalogue_format_error("model " + std::to_string(i) + ": " + e.what());
        }
    }
    return out;
}
