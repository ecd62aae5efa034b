// Stand-ins until the picture operations are built: pictures pass unchanged.
#include "pictures/pictureops.h"

wxImage auto_crop(int, const wxImage& picture)
{
    return picture;
}

wxImage apply_watermark(const wxImage& picture, const wxImage&)
{
    return picture;
}
