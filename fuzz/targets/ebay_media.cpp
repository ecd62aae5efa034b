// eBay Media: the create-image reply and the picture upload reply.
#include "ebay/pictureupload.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({
    try {
        ebay::parse_create_image(201, input);
    } catch (const std::exception&) {
    }
    ebay::parse_upload_picture(input);
})
