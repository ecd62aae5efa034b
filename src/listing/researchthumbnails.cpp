#include "listing/researchthumbnails.h"

#include "listing/researchlists.h"
#include "platform/httprequest.h"
#include "platform/picturedecode.h"
#include "platform/picturereply.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/uri.h>

#include <memory>

wxImage research_thumbnail(const std::string& bytes)
{
    if (bytes.empty())
        return {};
    // A reply that is no picture is not worth a message box.
    platform::picture_reading how;
    how.size = wxSize(research_picture_width, research_picture_height);
    return platform::decode_picture_bytes(bytes, how);
}

void fetch_research_thumbnail(const std::string& address, std::function<bool()> wanted,
                              std::function<void(std::function<void()>)> post, std::function<void(const wxImage&)> put,
                              std::function<void()> missing)
{
    wxURI uri(wxString::FromUTF8(address));
    const wxString scheme = uri.GetScheme().Lower();
    if ((scheme != "http" && scheme != "https") || !uri.HasServer())
        return;
    std::string path = uri.GetPath().utf8_string();
    if (path.empty())
        path = "/";
    if (uri.HasQuery())
        path += "?" + uri.GetQuery().utf8_string();
    auto* request = new HttpRequest(uri.GetServer().utf8_string(), path, true);
    request->secure = scheme == "https";
    request->port = uri.HasPort() ? wxAtoi(uri.GetPort()) : (request->secure ? 443 : 80);
    // Many thumbnails fail together when the network does: not one message each.
    request->quiet = true;
    platform::expect_picture(*request, platform::ebay_picture_formats);
    auto tell_missing = [wanted, post, missing] {
        if (missing)
            post([wanted, missing] {
                if (!wanted || wanted())
                    missing();
            });
    };
    request->send_async(
        [wanted, post, put = std::move(put), tell_missing](HttpRequest*, const std::string& reply) {
            auto image = std::make_shared<wxImage>(research_thumbnail(reply));
            if (!image->IsOk()) {
                tell_missing();
                return;
            }
            // The picture goes over whole: its data is counted without a
            // lock, so no reference to it stays behind on this thread.
            post([wanted, put, image = std::move(image)] {
                if (!wanted || wanted())
                    put(*image);
            });
        },
        [tell_missing](HttpRequest*, const std::string&) { tell_missing(); });
}
