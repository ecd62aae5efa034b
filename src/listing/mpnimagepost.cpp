#include "listing/mpnimagepost.h"

#include "core/peerchanges.h"
#include "core/serverrequest.h"
#include "core/textutil.h"
#include "pictures/pictureops.h"
#include "platform/offthread.h"
#include "platform/outages.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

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

std::function<void()> mpn_image_post(const part& templ, const model& vehicle, int year,
                                     const std::vector<wxString>& pictures, std::function<void(bool taken)> answered)
{
    std::map<std::string, std::string> fields = mpn_image_fields(templ, vehicle, year, pictures);
    if (fields.empty()) {
        if (answered)
            answered(false);
        return {};
    }
    // From now until its answer is in: a close that begins meanwhile waits
    // for it.
    const std::string what = "The picture of the part numbers of \"" + fields["part"] + "\" (" + fields["make"] +
                             " " + fields["model"] + " " + fields["year"] + ")";
    auto change = std::make_shared<peer_change_entry>(what, "the server");
    return [change, fields = std::move(fields), picture = to_utf8(pictures[0]),
            answered = std::move(answered)]() mutable {
        bool taken = false;
        // Told whatever becomes of the post, once.
        struct tell_at_end {
            const std::function<void(bool)>& answered;
            const bool& taken;
            ~tell_at_end()
            {
                if (answered)
                    answered(taken);
            }
        } tell{answered, taken};
        const std::shared_ptr<peer_change_entry> until_answered = std::move(change);
        // A picture that does not decode whole (cut short since it was
        // added) is not sent.
        if (!stored_picture_problem(wxString::FromUTF8(picture)).empty())
            return;
        const std::map<std::string, std::string> files{{"image", picture}};
        AuthorizedRequest request("/mpn-images/", true);
        request.not_done = "the picture of the part numbers of \"" + fields["part"] + "\" was not added";
        expect_text(request);
        request.set_multipart(std::move(fields), &files);
        request.send();
        taken = true;
    };
}

void post_mpn_image(const part& templ, const model& vehicle, int year, const std::vector<wxString>& pictures,
                    std::function<void(bool taken)> answered)
{
    auto taken = std::make_shared<bool>(false);
    std::function<void()> post = mpn_image_post(templ, vehicle, year, pictures, [taken](bool ok) { *taken = ok; });
    if (!post) {
        if (answered)
            answered(false);
        return;
    }
    // The token may need renewing and the picture is read whole: both off
    // the calling thread. The answer is heard on the GUI thread with the
    // post's outcome, in the turn that tells its failure.
    platform::run_off_gui_thread<void>(nullptr, platform::beside_press(std::move(post)),
                                       [taken, answered = std::move(answered)] {
                                           if (answered)
                                               answered(*taken);
                                       });
}
