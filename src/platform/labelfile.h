#pragma once
// Label layouts: our own XML file format describing one label, its page size
// and its named objects, and the label opened from such a file, whose texts
// and pictures callers fill in before it is printed. Nothing is ever written
// back to the file.
//
//   <label width="102" height="59" media="w167h288">
//     <text name="TITLE" x="30" y="3" width="68" height="12" size="11" bold="true" wrap="true"/>
//     <text name="PRICE" x="30" y="18" width="40" height="10" size="16" prefix="$">45.00</text>
//     <text x="4" y="40" width="20" height="4" size="7">STOCK</text>
//     <barcode name="ITEM_NUMBER" x="40" y="40" width="58" height="15" type="code128"/>
//     <graphic name="GRAPHIC" x="3" y="3" width="24" height="24">(PNG, Base64)</graphic>
//   </label>
//
// Lengths are millimetres from the top left corner; text sizes are points.
// The element's content is what an object shows until it is set. "media" is
// the printer's paper name for the label (CUPS "media"); without it the page
// size is asked for. Objects without a name are fixed captions. Several
// objects may share one name: setting that name fills all of them.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace label {

// A failure of the label layer: a description for the user (may be empty)
// and a short caption naming what failed.
class error : public std::runtime_error {
public:
    error(std::string description, std::string caption);
    const std::string& description() const { return description_; }
    const std::string& caption() const { return caption_; }

private:
    std::string description_;
    std::string caption_;
};

// The printing system cannot be reached at all (not installed, not running).
class unavailable : public error {
public:
    using error::error;
};

enum class object_kind { text, barcode, graphic };
enum class alignment { left, centre, right };

struct object {
    object_kind kind = object_kind::text;
    std::string name;                  // empty: a fixed caption
    double x = 0, y = 0, width = 0, height = 0;   // millimetres
    std::string text;                  // text and barcode: the content
    std::string picture;               // graphic: the bytes of a PNG file; empty = blank
    // Texts.
    std::string font = "Sans";
    double size = 10;                  // points; shrunk until the text fits its box
    bool bold = false;
    bool wrap = false;
    alignment align = alignment::left;
    std::string prefix;                // put before a non-empty text ("$")
    // Barcodes: "code128" or "qr".
    std::string symbology = "code128";
};

class document {
public:
    // Opens a label file. Throws label::error when it is missing, unreadable
    // or not a label layout.
    static document open(const std::string& path);
    // The same from the file's text; source names it in errors.
    static document parse(std::string_view xml, const std::string& source);

    double width() const { return width_; }     // millimetres
    double height() const { return height_; }
    const std::string& media() const { return media_; }
    const std::vector<object>& objects() const { return objects_; }

    // The names of the named objects, in file order, exactly as the file spells them.
    std::vector<std::string> object_names() const;

    // Sets the text of every text or barcode object of that name (compared
    // case-sensitively). Throws label::error when there is none.
    void set_text(std::string_view name, std::string_view text);
    // Sets the picture of every graphic object of that name from the bytes of
    // a PNG file; bytes that are not a readable PNG leave the object blank.
    // Throws label::error when there is no such graphic.
    void set_picture(std::string_view name, std::string_view png);

private:
    double width_ = 0, height_ = 0;
    std::string media_;
    std::vector<object> objects_;
};

}
