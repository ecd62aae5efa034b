#pragma once
// Pictures and video of a listing: a picture goes to eBay's media service
// (createImageFromFile) and its address goes into the item; a video goes up in
// eBay's two steps (create, then upload). The maker's own picture upload
// ("/uploadpic") answers in eBay's older XML picture form, read here too.
#include <stdexcept>
#include <string>
#include <vector>

namespace ebay {

// A picture or video transfer that broke off on the way, or that the media
// service answered with 429 (too many requests) or a 5xx status: the service
// was busy or unreachable, and the same transfer may well succeed later.
class transfer_interrupted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How long a transfer may take to connect and may go without data before it
// is given up (as transfer_interrupted). Another try of a transfer that
// failed gets shorter limits than the first.
struct transfer_limits {
    long connect_seconds = 60;
    long stall_seconds = 270;
};

struct picturemember {
    std::string url;      // MemberURL
    int width = 0;        // PictureWidth
    int height = 0;       // PictureHeight
};

struct picture {
    std::string url;                      // full-size address
    std::vector<picturemember> members;   // one per size made, in reply order
};

// Uploads the picture file at path (UTF-8) synchronously. A transfer that
// breaks off and a 429 or 5xx reply raise transfer_interrupted; eBay's other
// errors raise ebay::error (request "picture"); an unreadable file, another
// status than 201 or a reply without "imageUrl" raise std::runtime_error.
picture upload_picture(const std::string& token, const std::string& path, transfer_limits limits = {});

// Reads the reply of createImageFromFile: 201 with "imageUrl" gives the
// picture (no members); 429 and 5xx, and a success whose reply is not whole
// JSON (it broke off), raise transfer_interrupted (with eBay's messages when
// the reply has them); "errors" raise ebay::error (request "picture").
picture parse_create_image(unsigned status, const std::string& reply);

// Reads a picture reply in eBay's XML picture form (the maker's "/uploadpic"):
// eBay errors raise ebay::error (request "picture"), warnings are ignored; a
// reply without FullURL raises "FullURL element not found: ..." (the picture
// did not go up; the reply is in the failure files).
picture parse_upload_picture(const std::string& reply);

// A video goes up in two steps: create_video makes the video resource on
// eBay for the file at path (its size) and gives its id and the path its
// bytes go to; send_video uploads the file into it. A retry of the second
// step reuses the resource: each create leaves a video on eBay.
// Both raise transfer_interrupted when the step breaks off or is answered
// with 429 or a 5xx status (send_video also when its answer is a web page), std::runtime_error when the file cannot be read.
// create_video raises "Failed to create video: " on another status than 201
// and "Failed to upload video: " when the reply gives no Location;
// send_video raises "Failed to upload video: " when the upload is refused.
struct created_video {
    std::string id;
    std::string upload_path;
};
created_video create_video(const std::string& token, const std::string& path, transfer_limits limits = {});
void send_video(const std::string& token, const created_video& video, const std::string& path,
                transfer_limits limits = {});

// Both steps; returns eBay's video id.
std::string upload_video(const std::string& token, const std::string& path);

}
