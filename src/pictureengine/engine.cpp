// The picture engine's entry: the one thing the module shows the program.
#include "pictureengine/pictureedits.h"
#include "pictureengine/vipsimage.h"
#include "pictureengine/vipspicture.h"
#include "platform/pictureengine.h"

namespace {

// Every override but start passes its arguments unchanged to the pictureengine function of the
// same name and returns its result; start calls start_vips. The class holds no state of its own,
// so one const instance serves every caller.
class vips_engine final : public platform::picture_engine {
public:
    void start() const override { pictureengine::start_vips(); }
    platform::picture_header read_header(const std::string& path) const override
    {
        return pictureengine::read_header(path);
    }
    std::string whole_problem(const std::string& path) const override { return pictureengine::whole_problem(path); }
    // sent_problem answers from the file's own structure for JPEG, PNG and WebP (cut short or not)
    // without decoding any pixel; for other formats it falls back to whole_problem, which decodes
    // every pixel.
    std::string sent_problem(const std::string& path) const override { return pictureengine::sent_problem(path); }
    wxImage decode(const std::string& path, const platform::picture_reading& how,
                   std::string* problem) const override
    {
        return pictureengine::decode(path, how, problem);
    }
    wxImage decode_toolkit(const std::string& path, wxBitmapType type, std::string* problem) const override
    {
        return pictureengine::decode_toolkit(path, type, problem);
    }
    // The bytes go through a temporary file that is removed once decoded; when it cannot be
    // written, the problem given is the unreadable one.
    wxImage decode_bytes(const std::string& bytes, const platform::picture_reading& how,
                         std::string* problem) const override
    {
        return pictureengine::decode_bytes(bytes, how, problem);
    }
    std::string whole_bytes_problem(const std::string& bytes, platform::picture_formats taken) const override
    {
        return pictureengine::whole_bytes_problem(bytes, taken);
    }
    wxImage watermarked(const wxImage& picture, const wxImage& watermark) const override
    {
        return pictureengine::watermarked(picture, watermark);
    }
    bool save(const wxImage& picture, const std::string& path, std::string* error) const override
    {
        return pictureengine::save(picture, path, error);
    }
    bool edit_file(const std::string& path, const platform::picture_reading& how, const platform::picture_edit& edit,
                   std::string* error, std::string* unread) const override
    {
        return pictureengine::edit_file(path, how, edit, error, unread);
    }
    bool write_copy(const std::string& path, const platform::picture_reading& how,
                    const std::function<wxRect(wxSize)>& crop_for, const wxImage& watermark,
                    const std::string& target, std::string* error, std::string* unread) const override
    {
        return pictureengine::write_copy(path, how, crop_for, watermark, target, error, unread);
    }
};

}

// Declared extern "C" with default visibility so the engine can be looked up by this unmangled
// name; the static is built once, on the first call, and outlives it, so the returned pointer
// stays valid.
extern "C" __attribute__((visibility("default"))) const platform::picture_engine* partwright_picture_engine()
{
    static const vips_engine engine;
    return &engine;
}
