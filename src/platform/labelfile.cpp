/*
 * Reads a label layout from a file or from its text and lets callers fill its named objects. open
 * reads the file's bytes and hands them to parse, which takes the page size from the root <label>
 * element and turns each element child into an object through read_object. number converts every
 * length and size, and rejects anything that is not a plain non-negative decimal. set_text and
 * set_picture change matching objects in place. Every failure throws label::error, with the
 * caption "Label file error" or "Label object error".
 */
#include "platform/labelfile.h"

#include <glib.h>
#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>

namespace label {

// The base class is built before the members, so description is read here before it is moved. An
// empty description makes the caption the what() message.
error::error(std::string description, std::string caption)
    : std::runtime_error(description.empty() ? caption : description),
      description_(std::move(description)),
      caption_(std::move(caption))
{
}

namespace {

const char* const file_caption = "Label file error";

// A length or size in the C locale; def when absent.
double number(const pugi::xml_node& node, const char* name, double def, const std::string& source)
{
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return def;
    const std::string_view text = a.value();
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        throw error(source + ": the value \"" + std::string(text) + "\" of " + name + " is not a length.", file_caption);
    return value;
}

std::string decode_base64(std::string_view text)
{
    // g_base64_decode needs a NUL-terminated string, which a string_view does not promise. The
    // result is built with an explicit length, so NUL bytes in the PNG survive.
    const std::string copy(text);
    gsize length = 0;
    guchar* bytes = g_base64_decode(copy.c_str(), &length);
    std::string out(reinterpret_cast<const char*>(bytes), length);
    g_free(bytes);
    return out;
}

// Only element nodes reach this function. An attribute that is absent keeps the struct's default
// (font "Sans", size 10, left alignment, code128), and an unknown align value also leaves it left.
object read_object(const pugi::xml_node& node, const std::string& source)
{
    object o;
    const std::string_view kind = node.name();
    if (kind == "text")
        o.kind = object_kind::text;
    else if (kind == "barcode")
        o.kind = object_kind::barcode;
    else if (kind == "graphic")
        o.kind = object_kind::graphic;
    else
        throw error(source + ": unknown object <" + std::string(kind) + ">.", file_caption);
    o.name = node.attribute("name").value();
    o.x = number(node, "x", 0, source);
    o.y = number(node, "y", 0, source);
    o.width = number(node, "width", 0, source);
    o.height = number(node, "height", 0, source);
    // Graphic content is Base64 text and is decoded here. Text and barcode content is kept
    // verbatim as the default text.
    if (o.kind == object_kind::graphic)
        o.picture = decode_base64(node.child_value());
    else
        o.text = node.child_value();
    if (const char* font = node.attribute("font").value(); *font)
        o.font = font;
    // Passing o.size as the default keeps 10 points when the attribute is absent.
    o.size = number(node, "size", o.size, source);
    o.bold = node.attribute("bold").as_bool();
    o.wrap = node.attribute("wrap").as_bool();
    const std::string_view align = node.attribute("align").value();
    if (align == "centre" || align == "center")
        o.align = alignment::centre;
    else if (align == "right")
        o.align = alignment::right;
    o.prefix = node.attribute("prefix").value();
    if (const char* type = node.attribute("type").value(); *type)
        o.symbology = type;
    // The type is checked only for barcodes; a type attribute on a text or graphic is stored and
    // never used.
    if (o.kind == object_kind::barcode && o.symbology != "code128" && o.symbology != "qr")
        throw error(source + ": unknown barcode type \"" + o.symbology + "\".", file_caption);
    return o;
}

}

document document::open(const std::string& path)
{
    // The file is read in binary mode so the bytes reach the parser unchanged; errno explains a
    // failed open.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw error("Cannot open the label file " + path + ": " + std::strerror(errno), file_caption);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file sets eof and fail but not bad, so only a real read error throws
    // here.
    if (in.bad())
        throw error("Cannot read the label file " + path + ".", file_caption);
    return parse(text, path);
}

document document::parse(std::string_view xml, const std::string& source)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed)
        throw error(source + " is not a label layout: " + parsed.description(), file_caption);
    const pugi::xml_node root = doc.child("label");
    if (!root)
        throw error(source + " is not a label layout: it has no <label> element.", file_caption);
    document d;
    // A missing width or height defaults to 0 and is rejected just below, so every document has a
    // positive page size.
    d.width_ = number(root, "width", 0, source);
    d.height_ = number(root, "height", 0, source);
    if (d.width_ <= 0 || d.height_ <= 0)
        throw error(source + ": the label has no page size.", file_caption);
    d.media_ = root.attribute("media").value();
    // Comments and text between objects are skipped. Elements nested inside an object are never
    // read.
    for (const pugi::xml_node& node : root.children()) {
        if (node.type() == pugi::node_element)
            d.objects_.push_back(read_object(node, source));
    }
    return d;
}

std::vector<std::string> document::object_names() const
{
    std::vector<std::string> names;
    // Unnamed captions are left out; a name shared by several objects appears once for each of
    // them.
    for (const object& o : objects_) {
        if (!o.name.empty())
            names.push_back(o.name);
    }
    return names;
}

void document::set_text(std::string_view name, std::string_view text)
{
    bool found = false;
    for (object& o : objects_) {
        // Every match is changed, not only the first. When nothing matches, nothing has changed
        // before the throw.
        if (o.name == name && o.kind != object_kind::graphic) {
            o.text = text;
            found = true;
        }
    }
    if (!found)
        throw error("The label has no text object named \"" + std::string(name) + "\".", "Label object error");
}

void document::set_picture(std::string_view name, std::string_view png)
{
    bool found = false;
    for (object& o : objects_) {
        if (o.name == name && o.kind == object_kind::graphic) {
            // The bytes are stored unchecked; whether they are a PNG is decided only when
            // draw_graphic decodes them.
            o.picture = png;
            found = true;
        }
    }
    if (!found)
        throw error("The label has no picture object named \"" + std::string(name) + "\".", "Label object error");
}

}
