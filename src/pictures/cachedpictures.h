#pragma once
// Pictures of the maker's server kept in "Partwright Images" (under My
// Pictures): the server's folders become nested folders there.
#include <wx/string.h>

#include <string>

// The local path of a server picture ("/media/mpn/images/m1.bmp"), downloaded
// first when no file is there. Synchronous, on the caller's thread. A
// download that fails (refused, cut off, not a picture, not written) throws
// the seller's words for it, an outage platform::unreachable_error; it
// shows nothing itself (the caller tells it), leaves no file, and the next
// call tries again. Only a complete 2xx reply that decodes whole as a
// picture is kept, and it appears under its name only once it is whole. A
// path that would leave the folder gives an empty path and sends nothing.
wxString cache_server_picture(const wxString& path);

// Where cache_server_picture keeps a server path: the images folder followed
// by the path's pieces. Empty when the path is refused: empty, or a piece
// (between '/') that is empty, "." or "..". A leading '/' is allowed. Creates
// no folder.
wxString server_picture_file(const wxString& path);

// The request path of a server picture: in each piece between '/' letters,
// digits and "-._~" stay and every other byte is percent-encoded (dots too
// in a piece of dots alone); the '/' between them stay.
std::string server_picture_request(const wxString& path);

// Writes bytes to path through a temporary file beside it and a rename, so
// that path never holds a part of them. False on failure (nothing is left).
bool replace_file(const std::string& path, const std::string& bytes);
