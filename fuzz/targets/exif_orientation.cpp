// A picture file (from a camera, a phone or a folder): its EXIF orientation,
// and the picture decoded whole as the photo list takes it.
#include "fuzzinput.h"
#include "pictures/pictureops.h"
#include "platform/picturedecode.h"

PW_FUZZ_TARGET({
    fuzz::add_picture_handlers();
    fuzz::write_file("picture.jpg", input);
    fuzz::attempt([&] { exif_orientation("picture.jpg"); });
    platform::whole_picture_problem("picture.jpg");
})
