// A picture download (the maker's pictures, eBay's, the network camera's):
// the door that takes it only when it decodes whole, every format a server
// may send.
#include "fuzzinput.h"
#include "platform/httprequest.h"
#include "platform/picturedecode.h"
#include "platform/picturereply.h"

PW_FUZZ_TARGET({
    fuzz::add_picture_handlers();
    HttpRequest request("127.0.0.1", "/picture", true);
    platform::expect_picture(request, platform::maker_picture_formats | platform::ebay_picture_formats |
                                          platform::camera_picture_formats);
    request.door(200, input);
})
