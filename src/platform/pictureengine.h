#pragma once
// The picture engine: libvips, which decodes, turns, crops, watermarks and
// saves the seller's pictures, with the some fifty libraries it brings. It
// lives in a module beside the program (src/pictureengine) that is loaded
// on its first use, or once the main window is on the screen
// (librarystart.h), so that a start does not load and link those libraries
// before the window shows. The program calls it through picturedecode.h and
// the picture operations; nothing else names the module.
//
// Without the module every call fails as a picture that cannot be read or
// saved does, with the loader's reason in the problem or error it gives.
// Any thread; the engine is loaded once for the process and never unloaded.
#include "platform/picturedecode.h"

#include <wx/gdicmn.h>
#include <wx/image.h>

#include <functional>
#include <string>

namespace platform {

// An edit of a picture file saved over it (picture_engine::edit_file).
struct picture_edit {
    enum kind { turn_clockwise, turn_anticlockwise, crop } what = turn_clockwise;
    wxRect rect;   // crop: the part of the upright picture kept
};

class picture_engine {
public:
    virtual ~picture_engine() = default;

    // Starts libvips (further calls do nothing): the program calls it on
    // the main thread, as libvips asks; the first picture work starts it
    // where it runs.
    virtual void start() const = 0;

    // picturedecode.h's readers, as they are declared there.
    virtual picture_header read_header(const std::string& path) const = 0;
    virtual std::string whole_problem(const std::string& path) const = 0;
    virtual std::string sent_problem(const std::string& path) const = 0;
    virtual wxImage decode(const std::string& path, const picture_reading& how, std::string* problem) const = 0;
    virtual wxImage decode_toolkit(const std::string& path, wxBitmapType type, std::string* problem) const = 0;
    virtual wxImage decode_bytes(const std::string& bytes, const picture_reading& how,
                                 std::string* problem) const = 0;
    virtual std::string whole_bytes_problem(const std::string& bytes, picture_formats taken) const = 0;

    // The watermark blended over the bottom-right corner of the picture.
    virtual wxImage watermarked(const wxImage& picture, const wxImage& watermark) const = 0;
    // Saves the picture over path in the format of its extension, in sRGB,
    // through replace_file (a failed save leaves the old file whole).
    virtual bool save(const wxImage& picture, const std::string& path, std::string* error) const = 0;
    // Reads the picture as how asks, edits it and saves it over its file
    // (a crop that keeps the whole picture saves nothing). False when the
    // picture cannot be read (*unread says why) or the edit or save failed
    // (*error says why).
    virtual bool edit_file(const std::string& path, const picture_reading& how, const picture_edit& edit,
                           std::string* error, std::string* unread) const = 0;
    // Reads the picture as how asks, cuts it to crop_for(its size) and puts
    // the watermark (when valid) over it, and writes it to target, a new
    // file of its own (no temporary name; a failed write leaves none).
    // False as edit_file is; a write that failed on the picture's own
    // pixels tells them as unread.
    virtual bool write_copy(const std::string& path, const picture_reading& how,
                            const std::function<wxRect(wxSize)>& crop_for, const wxImage& watermark,
                            const std::string& target, std::string* error, std::string* unread) const = 0;
};

// The engine, loaded on the first call (any thread).
const picture_engine& pictures_engine();

// The module's file name and its entry point: a C function that gives the
// engine.
inline constexpr char picture_engine_module[] = "libpartwright-pictureengine.so";
inline constexpr char picture_engine_entry[] = "partwright_picture_engine";
using picture_engine_entry_fn = const picture_engine* (*)();

}
