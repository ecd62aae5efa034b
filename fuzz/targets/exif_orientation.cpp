// The EXIF orientation of a picture file (from a camera, a phone or a folder).
#include "fuzzinput.h"
#include "pictures/pictureops.h"

#include <fstream>

PW_FUZZ_TARGET({
    {
        std::ofstream out("picture.jpg", std::ios::binary | std::ios::trunc);
        out << input;
    }
    exif_orientation("picture.jpg");
})
