#pragma once
// Pictures and video of a listing: a picture goes to eBay's media service
// (createImageFromFile) and its address goes into the item; a video goes up in
// eBay's two steps (create, then upload). The maker's own picture upload
// ("/uploadpic") answers in eBay's older XML picture form, read here too.
#include <string>
#include <vector>

namespace ebay {

struct picturemember {
    std::string url;      // MemberURL
    int width = 0;        // PictureWidth
    int height = 0;       // PictureHeight
};

struct picture {
    std::string url;                      // full-size address
    std::vector<picturemember> members;   // one per size made, in reply order
};

// Uploads the picture file at path (UTF-8) synchronously. eBay's errors raise
// ebay::error (request "picture"); an unreadable file, another status than
// 201 or a reply without "imageUrl" raise std::runtime_error.
picture upload_picture(const std::string& token, const std::string& path);

// Reads the reply of createImageFromFile: 201 with "imageUrl" gives the
// picture (no members); "errors" raise ebay::error (request "picture").
picture parse_create_image(unsigned status, const std::string& reply);

// Reads a picture reply in eBay's XML picture form (the maker's "/uploadpic"):
// eBay errors raise ebay::error (request "picture"), warnings are ignored; a
// reply without FullURL raises "FullURL element not found. XML:\r\n" + reply.
picture parse_upload_picture(const std::string& reply);

// Uploads the video file at path and returns eBay's video id. Raises
// std::runtime_error when the file cannot be read, when creation is answered
// with another status than 201 ("Failed to create video: "), or when the
// creation gives no Location or the upload is refused ("Failed to upload
// video: ").
std::string upload_video(const std::string& token, const std::string& path);

}
