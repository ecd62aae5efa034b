#include "listing/researchthumbnails.h"

#include "listing/researchlists.h"
#include "platform/httprequest.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/uri.h>

#include <memory>

wxImage research_thumbnail(const std::string& bytes)
{
    if (bytes.empty())
        return {};
    wxLogNull quiet;   // a reply that is no picture is not worth a message box
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage image;
    if (!image.LoadFile(in, wxBITMAP_TYPE_ANY) || !image.IsOk())
        return {};
    image.Rescale(research_picture_width, research_picture_height, wxIMAGE_QUALITY_HIGH);
    return image;
}

void fetch_research_thumbnail(const std::string& address, std::function<bool()> wanted,
                              std::function<void(std::function<void()>)> post, std::function<void(const wxImage&)> put)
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
    request->send_async([wanted = std::move(wanted), post = std::move(post), put = std::move(put)](
                            HttpRequest*, const std::string& reply) {
        auto image = std::make_shared<wxImage>(research_thumbnail(reply));
        if (!image->IsOk())
            return;
        post([wanted, put, image] {
            if (!wanted || wanted())
                put(*image);
        });
    });
}
