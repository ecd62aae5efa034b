#pragma once
// The door of every picture download (HttpRequest::door): the maker's
// pictures of part templates and part numbers, the research lists'
// thumbnails, the picture on an item's tag, the network camera's pictures.
// A reply reaches its reader only with a status of 2xx and bytes that
// decode whole as a picture; a web page, an error's text or a picture cut
// short is no picture, so nothing of it is shown, written to disk or kept. A reply that broke off, or a redirect that
// the door does not follow, is refused by every door.
class HttpRequest;

namespace platform {

void expect_picture(HttpRequest& request);

}
