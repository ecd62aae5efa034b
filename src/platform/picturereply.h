#pragma once
// The door of every picture download (HttpRequest::door): the maker's
// pictures of part templates and part numbers, the research lists'
// thumbnails, the picture on an item's tag, the network camera's pictures.
// A reply reaches its reader only with a status of 2xx and bytes that
// decode whole as a picture of a format its server sends; a web page, an
// error's text, a picture cut short or one of another format is no picture,
// so nothing of it is shown, written to disk or kept. A reply that broke off,
// or a redirect that the door does not follow, is refused by every door.
#include "platform/picturedecode.h"

class HttpRequest;

namespace platform {

// The maker's server: the part templates' pictures are BMP files, the part
// pictures of its media JPEG or PNG.
inline constexpr picture_formats maker_picture_formats = jpeg_picture | png_picture | bmp_picture;
// eBay's picture server (the research lists' thumbnails, an item's pictures).
inline constexpr picture_formats ebay_picture_formats = jpeg_picture | png_picture | webp_picture | gif_picture;
// The network camera: its JPEG pictures.
inline constexpr picture_formats camera_picture_formats = jpeg_picture;

void expect_picture(HttpRequest& request, picture_formats taken);

}
