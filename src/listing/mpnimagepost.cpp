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

void post_mpn_image(const part& templ, const model& vehicle, int year, const std::vector<wxString>& pictures,
                    std::function<void(bool taken)> answered)
{
    std::map<std::string, std::string> fields = mpn_image_fields(templ, vehicle, year, pictures);
    if (fields.empty()) {
        if (answered)
            answered(false);
        return;
    }
    // The token may need renewing and the picture is read whole: both off
    // the calling thread. A picture that does not decode whole (cut short
    // since it was added) is not sent.
    platform::run_off_gui_thread<void>(nullptr, [fields = std::move(fields), picture = to_utf8(pictures[0]),
                                                 answered = std::move(answered)]() mutable {
        // Told whatever becomes of the post: once, by whoever ends it.
        auto tell = std::make_shared<std::function<void(bool)>>([answered = std::move(answered)](bool taken) {
            if (answered)
                answered(taken);
        });
        try {
            if (!stored_picture_problem(wxString::FromUTF8(picture)).empty()) {
                (*tell)(false);
                return;
            }
            const std::map<std::string, std::string> files{{"image", picture}};
            // Until its answer is in: the callbacks hold the entry.
            const std::string what = "The picture of the part numbers of \"" + fields["part"] + "\" (" +
                                     fields["make"] + " " + fields["model"] + " " + fields["year"] + ")";
            auto change = std::make_shared<peer_change_entry>(what, "the server");
            auto* request = new AuthorizedRequest("/mpn-images/", true);
            request->not_done = "the picture of the part numbers of \"" + fields["part"] + "\" was not added";
            expect_text(*request);
            request->set_multipart(std::move(fields), &files);
            request->send_async([change, tell](HttpRequest*, const std::string&) { (*tell)(true); },
                                [change, tell](HttpRequest*, const std::string&) { (*tell)(false); });
        } catch (...) {
            (*tell)(false);
            throw;
        }
    }, {});
}
