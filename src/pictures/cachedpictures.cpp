#include "pictures/cachedpictures.h"

#include "core/serverrequest.h"
#include "core/textutil.h"
#include "platform/knownfolders.h"
#include "platform/percentencode.h"
#include "platform/picturereply.h"
#include "platform/replacefile.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The pieces of a server path between '/', after one leading '/'; false when
// one of them is empty, "." or "..".
bool split_server_path(const wxString& path, std::vector<std::string>& pieces)
{
    std::string text = to_utf8(path);
    if (!text.empty() && text[0] == '/')
        text.erase(0, 1);
    if (text.empty())
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = text.find('/', start);
        std::string piece = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (piece.empty() || piece == "." || piece == "..")
            return false;
        pieces.push_back(std::move(piece));
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// One piece of a request path: letters, digits and "-._~" stay as they are,
// every other byte is percent-encoded; a piece of dots alone has them
// encoded as well, so that it names no folder above.
std::string encode_piece(const std::string& piece)
{
    if (!piece.empty() && piece.find_first_not_of('.') == std::string::npos)
        return platform::percent_encode(piece, [](unsigned char) { return false; }, platform::hex_case::upper);
    return platform::percent_encode(piece, platform::is_unreserved, platform::hex_case::upper);
}

}

wxString server_picture_file(const wxString& path)
{
    std::vector<std::string> pieces;
    if (!split_server_path(path, pieces))
        return {};
    std::string local = platform::images_folder();
    for (const std::string& piece : pieces)
        local = platform::join_path(local, platform::safe_file_name(piece));
    return from_utf8(local);
}

std::string server_picture_request(const wxString& path)
{
    const std::string text = to_utf8(path);
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = text.find('/', start);
        out += encode_piece(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        out += '/';
        start = slash + 1;
    }
    if (out.empty() || out[0] != '/')
        out.insert(out.begin(), '/');
    return out;
}

bool replace_file(const std::string& path, const std::string& bytes)
{
    return platform::replace_file(path, [&](const std::string& temporary) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        return bool(out);
    });
}

wxString cache_server_picture(const wxString& path)
{
    const wxString local = server_picture_file(path);
    if (local.empty())
        return local;
    const std::string file = to_utf8(local);
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        return local;
    platform::create_folders(std::filesystem::path(file).parent_path().string());
    ServerRequest request(server_picture_request(path), true);
    // Only a whole picture is kept. What fails is the caller's to tell, once
    // (an outage by the press's one word): never a picture that is simply
    // not there.
    platform::expect_picture(request, platform::maker_picture_formats);
    request.quiet = true;
    request.not_done = "a picture was not loaded";
    if (!replace_file(file, request.send()))
        throw std::runtime_error("A picture was not loaded: it could not be written to " + file + ".");
    return local;
}
