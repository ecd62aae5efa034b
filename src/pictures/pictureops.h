#pragma once
// Picture operations of the upload. They run on the upload thread, so they
// take and give wxImage, never wxBitmap.
#include <wx/image.h>

// The picture cropped to a centred square when the setting "Auto Crop" asks
// for it at this index (1: every picture, 2: the first only, 0: none).
wxImage auto_crop(int index, const wxImage& picture);

// The picture with the watermark drawn over its bottom-right corner.
wxImage apply_watermark(const wxImage& picture, const wxImage& watermark);
