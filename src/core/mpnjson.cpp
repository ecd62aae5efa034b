/*
 * Reads the server's per-part MPN reply into a tree of entries keyed by make, model, submodel and
 * year, and writes one edited entry back as JSON. fill_mpn_tree walks the four object levels and
 * hands each leaf to read_mpn_entry, which checks each member it reads and throws
 * catalogue_format_error at the first fault. write_mpn_json and mpn_picture_key build the saved
 * text and its picture field name from the same five keys.
 */
#include "core/mpnjson.h"

#include "core/cdecimal.h"
#include "core/jsonescape.h"
#include "core/jsonread.h"
#include "core/textutil.h"

namespace {

using json = nlohmann::json;

// Returns its argument so the check can wrap the expression it guards; what names the level,
// giving for example "the make level must be an object, not array".
const json& level(const json& value, const char* what)
{
    if (!value.is_object())
        throw catalogue_format_error(std::string("the ") + what + " level must be an object, not " +
                                     value.type_name());
    return value;
}

// Both callers test for the key first, so only a present member of a type other than array throws
// here.
const json& array_member(const json& o, const char* key)
{
    const json& v = jsonread::member(o, key);
    if (!v.is_array())
        throw catalogue_format_error(std::string("member \"") + key + "\" must be an array, not " + v.type_name());
    return v;
}

// Lower-casing makes "Honda" and "honda" in one reply share a tree slot, the later entry replacing
// the earlier.
wxString key_text(const std::string& key)
{
    return from_utf8(key).Lower();
}

// "key": "escaped value"
void text_member(std::string& out, const char* key, const wxString& value)
{
    out += '"';
    out += key;
    out += "\": ";
    append_json_string(out, value);
}

}

mpnentry read_mpn_entry(const json& element)
{
    using namespace jsonread;
    const json& o = level(element, "entry");
    mpnentry e;
    e.id = number(o, "id");
    // A present "assembly" of another type, such as the number 1, is rejected rather than
    // converted.
    if (auto it = o.find("assembly"); it != o.end()) {
        if (!it->is_boolean())
            throw catalogue_format_error(std::string("member \"assembly\" must be a boolean, not ") + it->type_name());
        e.assembly = it->get<bool>();
    }
    // A null image counts as none, leaving image empty and imageby 0.
    if (auto it = o.find("image"); it != o.end() && !it->is_null()) {
        const json& image = level(*it, "image");
        e.image = jsonread::text(image, "url");
        if (auto by = image.find("by"); by != image.end())
            e.imageby = to_int(*by, "by");
    }
    if (o.contains("specifics")) {
        for (const json& s : array_member(o, "specifics")) {
            const json& so = object(s, "\"specifics\"");
            specific sp;
            sp.name = jsonread::text(so, "name");
            sp.value = jsonread::text(so, "value");
            sp.user = number(so, "user");
            e.specifics.push_back(std::move(sp));
        }
    }
    if (o.contains("variations")) {
        const json& list = array_member(o, "variations");
        // Filled in place by index; a throw from any element discards the whole entry.
        e.variations.resize(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& vo = object(list[i], "\"variations\"");
            mpnvariation& v = e.variations[i];
            v.variation = jsonread::text(vo, "variation");
            v.mpn = jsonread::text(vo, "mpn");
            v.old_mpn = text_or(vo, "old mpn", {});
            v.url = jsonread::text(vo, "url");
            v.user = number(vo, "user");
        }
    }
    return e;
}

void fill_mpn_tree(const json& reply, mpnmakes& tree)
{
    for (const auto& [make, models] : level(reply, "part").items()) {
        for (const auto& [model, submodels] : level(models, "make").items()) {
            for (const auto& [submodel, years] : level(submodels, "model").items()) {
                for (const auto& [year, entry] : level(years, "submodel").items()) {
                    mpnentry read;
                    // The keys go into the message as received, not lower-cased, so the fault
                    // points at the reply's own text.
                    try {
                        read = read_mpn_entry(entry);
                    } catch (const catalogue_format_error& e) {
                        throw catalogue_format_error(make + " " + model + " " + submodel + " " + year + ": " +
                                                     e.what());
                    }
                    tree[key_text(make)][key_text(model)][key_text(submodel)][leading_int(year)] = std::move(read);
                }
            }
        }
    }
}

std::string write_mpn_json(const wxString& part, const wxString& make, const wxString& model,
                           const wxString& submodel, int year, const mpnentry& entry)
{
    std::string out;
    // Each name opens a one-member object keyed by it, as in {"fuel tank":{"honda":, and the year
    // below opens the fifth.
    for (const wxString* key : {&part, &make, &model, &submodel}) {
        out += '{';
        append_json_string(out, *key);
        out += ':';
    }
    out += "{\"" + std::to_string(static_cast<unsigned>(year)) + "\":";
    out += "{\"assembly\": ";
    // The flags go out as the digits 1 and 0, not true and false.
    out += entry.assembly ? '1' : '0';
    out += ",\"deleted\": ";
    out += entry.deleted ? '1' : '0';
    out += ",\"variations\": [";
    for (std::size_t i = 0; i < entry.variations.size(); ++i) {
        const mpnvariation& v = entry.variations[i];
        if (i)
            out += ',';
        out += '{';
        text_member(out, "variation", v.variation);
        out += ',';
        text_member(out, "mpn", v.mpn);
        out += ',';
        text_member(out, "old mpn", v.old_mpn);
        out += ',';
        text_member(out, "url", v.url);
        out += '}';
    }
    out += "],\"specifics\":[";
    for (std::size_t i = 0; i < entry.specifics.size(); ++i) {
        if (i)
            out += ',';
        // out += '{' yields out itself, so the brace is appended before the name member.
        text_member(out += '{', "name", entry.specifics[i].name);
        out += ',';
        text_member(out, "value", entry.specifics[i].value);
        out += '}';
    }
    // "]}" ends the specifics and the entry; the five braces close the year, submodel, model, make
    // and part objects.
    out += "]}";
    out += "}}}}}";
    return out;
}

std::string mpn_picture_key(const wxString& part, const wxString& make, const wxString& model,
                            const wxString& submodel, int year)
{
    std::string key = to_utf8(part) + '_' + to_utf8(make) + '_' + to_utf8(model) + '_' + to_utf8(submodel) + '_' +
                      std::to_string(year);
    // The unsigned cast keeps UTF-8 bytes from 0x80 up; only C0 controls and DEL change, so a tab
    // in "cr\t250" gives "cr_250".
    for (char& c : key)
        if ((unsigned char)c < 0x20 || c == 0x7f)
            c = '_';
    return key;
}
