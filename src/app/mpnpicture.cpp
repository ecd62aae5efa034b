#include "app/mpnpicture.h"

#include "platform/picturedecode.h"

#include <wx/filefn.h>
#include <wx/log.h>

#include <limits>

wxImage load_mpn_picture(const wxString& path, int width)
{
    if (path.empty() || width <= 0 || !wxFileExists(path))
        return wxImage();
    // A broken file is no picture, not a message. A large one is shrunk
    // while it is read, to twice the width it is shown at (its height
    // halved then is the shown height, rounded as from the whole picture).
    platform::picture_reading how;
    how.fit = wxSize(2 * width, std::numeric_limits<int>::max());
    wxImage image = platform::decode_picture(path.utf8_string(), how);
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return wxImage();
    const long long height = static_cast<long long>(image.GetHeight()) * width / image.GetWidth();
    if (height <= 0 || height > 20000)
        return wxImage();
    image.Rescale(width, static_cast<int>(height), wxIMAGE_QUALITY_NORMAL);
    return image;
}
