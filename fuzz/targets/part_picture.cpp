// A part template's picture file: read as the BMP it must be.
#include "fuzzinput.h"
#include "platform/picturedecode.h"

#include <wx/imagbmp.h>

PW_FUZZ_TARGET({
    fuzz::add_picture_handlers();
    fuzz::write_file("part.bmp", input);
    platform::decode_toolkit_picture("part.bmp", wxBITMAP_TYPE_BMP);
})
