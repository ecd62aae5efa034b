/*
 * Looks up the program's embedded resources in platform::resource_table by type and id, and hands
 * them out as bytes, decoded images, bitmaps or a played sound. find_resource is the single
 * lookup, and decode_png makes sure the PNG handler is registered before it decodes. A resource
 * that is missing or cannot be decoded gives an empty or invalid result rather than an error.
 */
#include "core/resources.h"

#include "platform/resourcetable.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sound.h>

#include <mutex>
#include <string_view>

namespace {

// Folds only ASCII letters, so "png" matches "PNG"; any other byte must be equal.
bool same_type(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

std::string_view find_resource(std::string_view type, int id)
{
    // The table ends at an entry whose type is null; the first entry matching both id and type is
    // used.
    for (const platform::resource_entry* e = platform::resource_table; e->type; ++e) {
        if (e->id == id && same_type(e->type, type))
            return std::string_view(e->begin, static_cast<std::size_t>(e->end - e->begin));
    }
    return {};
}

}

void ensure_png_handler()
{
    static std::once_flag once;
    // call_once keeps two threads from adding the handler to the toolkit's unguarded list at the
    // same time.
    std::call_once(once, [] {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
    });
}

namespace {

wxImage decode_png(std::string_view bytes)
{
    if (bytes.empty())
        return wxImage();
    ensure_png_handler();
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage image;
    // Bytes that are not a readable PNG also give an invalid image.
    if (!image.LoadFile(in, wxBITMAP_TYPE_PNG))
        return wxImage();
    return image;
}

}

std::string load_resource(const wxString& type, int id)
{
    const std::string_view bytes = find_resource(type.utf8_string(), id);
    // Copied out of the table into a string the caller owns.
    return std::string(bytes);
}

wxImage load_png_image(int id)
{
    return decode_png(find_resource("PNG", id));
}

wxBitmap load_png(int id)
{
    const wxImage image = load_png_image(id);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

wxBitmap load_icon_bitmap()
{
    // The icon is stored under type "ICON" but decoded as PNG.
    const wxImage image = decode_png(find_resource("ICON", IDI_MAIN));
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

void play_wave(int id)
{
    const std::string sound = load_resource("WAVE", id);
    if (sound.empty())
        return;
    wxLogNull quiet;   // no sound device: no sound, no message
    wxSound wave;
    // Create fails on bytes that are no sound, and then nothing plays.
    if (wave.Create(sound.size(), sound.data()))
        wave.Play(wxSOUND_SYNC);
}
