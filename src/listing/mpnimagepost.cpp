#include "listing/mpnimagepost.h"

#include "core/peerchanges.h"
#include "core/serverrequest.h"
#include "core/textutil.h"
#include "pictures/pictureops.h"
#include "platform/offthread.h"

#include <memory>

std::map<std::string, std::string> mpn_image_fields(const part& templ, const model& vehicle, int year,
                                                    const std::vector<wxString>& pictures)
{
    if (vehicle.ranges.empty() || pictures.empty())
        return {};
    const modelrange& line = vehicle.ranges.front();
    return {{"part", to_utf8(templ.title)},
            {"make", to_utf8(vehicle.make)},
            {"model", to_utf8(line.name)},
            {"submodel", to_utf8(line.submodel)},
            {"year", std::to_string(year)}};
}

void post_mpn_image(const part& templ, const model& vehicle, int year, const std::vector<wxString>& pictures)
{
    std::map<std::string, std::string> fields = mpn_image_fields(templ, vehicle, year, pictures);
    if (fields.empty())
        return;
    // The token may need renewing and the picture is read whole: both off
    // the calling thread. A picture that does not decode whole (cut short
    // since it was added) is not sent.
    platform::run_off_gui_thread<void>(nullptr, [fields = std::move(fields), picture = to_utf8(pictures[0])]() mutable {
        if (!stored_picture_problem(wxString::FromUTF8(picture)).empty())
            return;
        const std::map<std::string, std::string> files{{"image", picture}};
        // Until its answer is in: the callbacks hold the entry.
        auto change = std::make_shared<peer_change_entry>(
            "The picture of the part numbers of \"" + fields["part"] + "\" (" + fields["make"] + " " + fields["model"]
                + " " + fields["year"] + ")",
            "the server");
        auto* request = new AuthorizedRequest("/mpn-images/", true);
        request->set_multipart(std::move(fields), &files);
        request->send_async([change](HttpRequest*, const std::string&) {}, [change](HttpRequest*, const std::string&) {});
    }, {});
}
