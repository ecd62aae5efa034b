#include "app/mpnpicture.h"

#include "platform/picturedecode.h"

#include <wx/filefn.h>
#include <wx/log.h>

wxImage load_mpn_picture(const wxString& path, int width)
{
    if (path.empty() || width <= 0 || !wxFileExists(path))
        return wxImage();
    // A broken file is no picture, not a message.
    wxImage image = platform::decode_picture(path.utf8_string());
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return wxImage();
    const long long height = static_cast<long long>(image.GetHeight()) * width / image.GetWidth();
    if (height <= 0 || height > 20000)
        return wxImage();
    image.Rescale(width, static_cast<int>(height), wxIMAGE_QUALITY_NORMAL);
    return image;
}
