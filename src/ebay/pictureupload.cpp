#include "ebay/pictureupload.h"

#include "ebay/error.h"
#include "ebay/request.h"
#include "ebay/xml.h"
#include "platform/failurefiles.h"
#include "platform/noanswerwords.h"
#include "platform/replywords.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ebay {

namespace {

std::map<int, std::string> rest_errors(const nlohmann::json& doc)
{
    std::map<int, std::string> errors;
    if (!doc.is_object() || !doc.contains("errors") || !doc["errors"].is_array())
        return errors;
    for (const nlohmann::json& e : doc["errors"]) {
        if (!e.is_object())
            continue;
        int code = e.contains("errorId") && e["errorId"].is_number_integer() ? e["errorId"].get<int>() : 0;
        std::string message;
        for (const char* member : {"longMessage", "message"})
            if (e.contains(member) && e[member].is_string()) {
                message = e[member].get<std::string>();
                break;
            }
        errors[code] = message;
    }
    return errors;
}

// Why the media service's reply with this status is no answer: what eBay
// did, then the errors eBay named, if any (its own words to the seller),
// never the rest of the reply (the failure files keep it).
std::string media_refusal(unsigned status, const std::string& reply)
{
    const std::map<int, std::string> errors = rest_errors(nlohmann::json::parse(reply, nullptr, false));
    return platform::said_of("eBay", platform::no_answer_words(status)) + "." +
           (errors.empty() ? std::string() : "\n" + error::format_errors(errors));
}

// What the seller reads when eBay's answer to a picture is of another shape.
const char* const picture_unread_text =
    "eBay's answer to the picture could not be read, so the picture did not go up.";

bool media_service_busy(unsigned status)
{
    return status == 429 || (status >= 500 && status <= 599);
}

// Sends a request of the media service; a transfer that breaks off is
// worth another try.
std::string send_media_request(RestRequest& r)
{
    // The uploads read every status themselves: a busy media service is
    // waited for and tried again, not an outage.
    r.door = nullptr;
    // The upload tells a reply that broke off itself (transfer_interrupted).
    r.quiet = true;
    try {
        return r.send();
    } catch (const std::exception& e) {
        throw transfer_interrupted(e.what());
    }
}

}

picture parse_create_image(unsigned status, const std::string& reply)
{
    nlohmann::json doc = nlohmann::json::parse(reply, nullptr, false);
    std::map<int, std::string> errors = rest_errors(doc);
    if (media_service_busy(status))
        throw transfer_interrupted("Failed to upload picture: " + media_refusal(status, reply));
    if (!errors.empty())
        throw error(errors, "picture", reply);
    // A success whose reply is not whole JSON broke off on the way.
    if (status >= 200 && status <= 299 && doc.is_discarded())
        throw transfer_interrupted("Failed to upload picture: " + platform::said_of("eBay", platform::broke_off_words) +
                                   ".");
    if (status < 200 || status > 299)
        throw std::runtime_error("Failed to upload picture: " + media_refusal(status, reply));
    if (!doc.is_object() || !doc.contains("imageUrl") || !doc["imageUrl"].is_string() ||
        doc["imageUrl"].get<std::string>().empty()) {
        platform::write_failure_files("POST /commerce/media/v1_beta/image/create_image_from_file", reply);
        throw std::runtime_error(std::string("imageUrl not found: ") + picture_unread_text);
    }
    picture p;
    p.url = doc["imageUrl"].get<std::string>();
    return p;
}

picture parse_upload_picture(const std::string& reply)
{
    pugi::xml_document doc = load_xml(reply);
    std::map<int, std::string> errors = read_errors(doc);
    if (!errors.empty())
        throw error(errors, "picture", reply);
    pugi::xpath_node full = find(doc, "UploadSiteHostedPicturesResponse/SiteHostedPictureDetails/FullURL");
    if (!full) {
        platform::write_failure_files("UploadSiteHostedPictures", reply);
        throw std::runtime_error(std::string("FullURL element not found: ") + picture_unread_text);
    }
    picture p;
    p.url = text_of(full);
    for (const pugi::xpath_node& member : doc.select_nodes("//PictureSetMember")) {
        picturemember m;
        m.url = required_text(member.node(), "MemberURL");
        m.width = required_number(member.node(), "PictureWidth");
        m.height = required_number(member.node(), "PictureHeight");
        p.members.push_back(std::move(m));
    }
    return p;
}

namespace {

// The whole file; raises when it cannot be read, so that nothing is
// announced or sent that the file does not hold.
std::string read_whole_file(const std::string& path, const char* what)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    if (in)
        out << in.rdbuf();
    if (!in || in.bad())
        throw std::runtime_error(std::string("Failed to read ") + what + " " + path);
    return out.str();
}

// The path of the upload for the address eBay gave the new video. Only the
// path is taken: the upload, with its bearer token, goes to the media host
// whatever host the address names.
std::string video_upload_path(const std::string& location)
{
    std::string path;
    auto media = location.find("/commerce/media/");
    if (media != std::string::npos) {
        path = location.substr(media);
    } else {
        auto scheme = location.find("//");
        auto slash = location.find('/', scheme == std::string::npos ? 0 : scheme + 2);
        if (slash != std::string::npos)
            path = location.substr(slash);
    }
    auto query = path.find_first_of("?#");
    if (query != std::string::npos)
        path.erase(query);
    return path;
}

}

namespace {

void apply_limits(HttpRequest& r, transfer_limits limits)
{
    r.connect_timeout = limits.connect_seconds;
    r.receive_timeout = limits.stall_seconds;
}

}

picture upload_picture(const std::string& token, const std::string& path, transfer_limits limits)
{
    // The multipart builder would send the path itself when the file cannot
    // be opened; refuse that here.
    {
        std::ifstream probe(path, std::ios::binary);
        if (!probe)
            throw std::runtime_error("Failed to read picture " + path);
    }
    RestRequest r(service::media, "/commerce/media/v1_beta/image/create_image_from_file", token);
    r.not_done = "the picture was not uploaded";
    apply_limits(r, limits);
    std::map<std::string, std::string> files{{"image", path}};
    r.set_multipart({}, &files);
    std::string reply = send_media_request(r);
    return parse_create_image(r.status_code(), reply);
}

created_video create_video(const std::string& token, const std::string& path, transfer_limits limits)
{
    const std::string bytes = read_whole_file(path, "video");

    RestRequest create(service::media, "/commerce/media/v1_beta/video", token);
    create.not_done = "the video was not uploaded";
    apply_limits(create, limits);
    create.headers += "Content-Type: application/json\r\n";
    create.verb = "POST";
    create.body = "{\"classification\": [\"ITEM\"],\"size\": " + std::to_string(bytes.size()) +
                  ",\"title\": \"string\"}";
    std::string reply = send_media_request(create);
    unsigned status = create.status_code();
    if (media_service_busy(status))
        throw transfer_interrupted("Failed to create video: " + media_refusal(status, reply));
    if (status != 201)
        throw std::runtime_error("Failed to create video: " + media_refusal(status, reply));
    std::string location = create.header("Location").utf8_string();
    created_video video;
    video.upload_path = video_upload_path(location);
    video.id = location.substr(location.find_last_of('/') + 1);
    if (video.upload_path.empty() || video.id.empty()) {
        platform::write_failure_files(create.body, reply);
        throw std::runtime_error("Failed to upload video: eBay answered without the video's address, so the video did "
                                 "not go up.");
    }
    return video;
}

void send_video(const std::string& token, const created_video& video, const std::string& path,
                transfer_limits limits)
{
    RestRequest upload(service::media, video.upload_path + "/upload", token);
    upload.not_done = "the video was not uploaded";
    apply_limits(upload, limits);
    upload.headers += "Content-Type: application/octet-stream\r\n";
    upload.verb = "POST";
    upload.body = read_whole_file(path, "video");
    const std::string reply = send_media_request(upload);
    const unsigned status = upload.status_code();
    if (media_service_busy(status))
        throw transfer_interrupted("Failed to upload video: " + media_refusal(status, reply));
    if (status < 200 || status > 299)
        throw std::runtime_error("Failed to upload video: " + media_refusal(status, reply));
    // The answer is its status, but one that broke off, or a web page (a
    // network's sign-in page answering in eBay's place), says nothing of
    // whether eBay has the video: it is sent again.
    if (upload.broke_off())
        throw transfer_interrupted("Failed to upload video: the reply broke off");
    if (platform::reply_is_markup(reply))
        throw transfer_interrupted("Failed to upload video: a web page came instead of eBay's answer");
}

std::string upload_video(const std::string& token, const std::string& path)
{
    const created_video video = create_video(token, path);
    send_video(token, video, path);
    return video.id;
}

}
