#include "app/mpnpicture.h"

#include <wx/filefn.h>
#include <wx/log.h>

wxImage load_mpn_picture(const wxString& path, int width)
{
    if (path.empty() || width <= 0 || !wxFileExists(path))
        return wxImage();
    wxImage image;
    {
        wxLogNull quiet;   // a broken file is no picture, not a message
        if (!image.LoadFile(path, wxBITMAP_TYPE_ANY))
            return wxImage();
    }
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return wxImage();
    const long long height = static_cast<long long>(image.GetHeight()) * width / image.GetWidth();
    if (height <= 0 || height > 20000)
        return wxImage();
    image.Rescale(width, static_cast<int>(height), wxIMAGE_QUALITY_NORMAL);
    return image;
}
