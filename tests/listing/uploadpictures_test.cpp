// The upload's pictures: the copy each one goes up as, the copies made
// ahead that the upload takes, and what the seller is asked when copies
// cannot be made.
#include "core/settings.h"
#include "listing/listingupload.h"
#include "pictures/copiesahead.h"
#include "pictures/picturefiles.h"
#include "platform/picturedecode.h"
#include "support/environment.h"
#include "uploadenv.h"
#include "uploadlisting.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/string.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using upload_test::fender_listing;
using upload_test::make_upload;
using upload_test::upload_env;

namespace {

// Points TMPDIR at a folder of its own for as long as it lives.
struct temp_dir : testing_support::scoped_environment {
    explicit temp_dir(const std::string& to) : scoped_environment("TMPDIR", to) {}
};

// The bytes of each picture the upload sent, in order.
std::vector<std::string> sent_pictures(upload_env& env, const listing_upload& up)
{
    std::vector<std::string> sent;
    const std::string prefix = env.standin.base_url() + "/images/g/";
    for (const std::string& url : up.result().item.pictures) {
        const std::string n = url.substr(prefix.size(), url.find('/', prefix.size()) - prefix.size());
        sent.push_back(env.server().get("ebay/image/" + n).value_or(""));
    }
    return sent;
}

}

// Whatever shapes a picture's copy (its orientation, the automatic crop,
// its place in the list, the watermark), the copy made ahead of it is the
// copy the upload takes: the upload makes none of its own, and a picture
// that goes up as it is stored has none made ahead. The copies made ahead
// are replaced by a plain 50 x 50 picture, so that what was sent tells
// which copy went: "ahead", the file as it is "stored", or a copy the upload
// "made".
TEST(UploadPictures, TheCopyMadeAheadIsTheOneTheUploadTakesWhateverShapesIt)
{
    const std::string upright = picture_files::jpeg_bytes(picture_files::quarters(60, 40));
    const std::string sideways = picture_files::jpeg_with_orientation(picture_files::quarters(60, 40), 6);
    const std::string mark = picture_files::png_bytes(picture_files::plain(8, 8, 0, 0, 0));
    enum class watermark { none, readable, unreadable };
    struct row {
        const char* what;
        std::vector<std::string> pictures;
        int mode;
        watermark mark;
        const char* sent;
    };
    const std::vector<row> table{
        {"upright, nothing set", {upright, upright}, 0, watermark::none, "stored stored"},
        {"the second sideways", {upright, sideways}, 0, watermark::none, "stored ahead"},
        {"the first sideways", {sideways, upright}, 0, watermark::none, "ahead stored"},
        {"every picture square", {upright, upright}, 1, watermark::none, "ahead ahead"},
        {"the first square", {upright, upright, sideways}, 2, watermark::none, "ahead ahead ahead"},
        {"a watermark", {upright, upright}, 0, watermark::readable, "ahead stored"},
        {"a watermark, the first sideways", {sideways, upright}, 0, watermark::readable, "ahead stored"},
        {"a watermark, the third sideways", {upright, upright, sideways}, 0, watermark::readable,
         "ahead stored ahead"},
        {"a watermark that cannot be read", {upright, upright}, 0, watermark::unreadable, "stored stored"},
        {"a watermark and the first square", {upright, sideways}, 2, watermark::readable, "ahead ahead"},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.what);
        copies_ahead::reset();
        {
            upload_env env;
            const std::string temp = env.home.path() + "/tmp";
            std::filesystem::create_directories(temp);
            temp_dir in_temp(temp);
            write_registry_dword("Auto Crop", r.mode);
            const std::string mark_file =
                r.mark == watermark::none
                    ? std::string()
                    : env.write_picture("mark.png", r.mark == watermark::readable ? mark : "not a picture");
            write_registry_string(wxString::FromUTF8(mark_file), "Watermark");
            listing l = fender_listing(env, 0);
            for (size_t i = 0; i < r.pictures.size(); ++i)
                l.item.picture_files.push_back(
                    wxString::FromUTF8(env.write_picture("p" + std::to_string(i) + ".jpg", r.pictures[i])));
            copies_ahead::make_for(l.item.picture_files, r.mode, wxString::FromUTF8(mark_file));
            ASSERT_TRUE(copies_ahead::wait_until_idle(std::chrono::seconds(60)));
            const std::string plain = picture_files::jpeg_bytes(picture_files::plain(50, 50, 0, 200, 0));
            for (const auto& folder : std::filesystem::directory_iterator(temp)) {
                if (!folder.is_directory())
                    continue;
                for (const auto& file : std::filesystem::directory_iterator(folder.path()))
                    if (file.path().filename().string().rfind("copy-", 0) == 0)
                        picture_files::write(file.path().string(), plain);
            }

            listing_upload up = make_upload(env, l);
            ASSERT_EQ(up.run(), 0);
            const std::vector<std::string> sent = sent_pictures(env, up);
            ASSERT_EQ(sent.size(), r.pictures.size());
            std::string said;
            for (size_t i = 0; i < sent.size(); ++i)
                said += std::string(i ? " " : "") +
                        (sent[i] == plain ? "ahead" : sent[i] == r.pictures[i] ? "stored" : "made");
            EXPECT_EQ(said, r.sent);
        }
        copies_ahead::reset();
    }
}

// Copies that cannot be made (a temporary folder where no file can be
// written) are one question for the upload, which says that the copy could
// not be made and why, not that the picture could not be loaded; each
// picture goes up as it is stored and the listing goes on.
TEST(UploadPictures, CopiesThatCannotBeMadeAreOneQuestionForTheUpload)
{
    upload_env env;
    write_registry_dword("Auto Crop", 1);
    listing l = fender_listing(env, 3);
    // A temporary folder whose name leaves no room for a file in it.
    std::string full = env.home.path();
    while (full.size() < PATH_MAX - 8)
        full += "/" + std::string(std::min<size_t>(200, PATH_MAX - 9 - full.size()), 'd');
    std::filesystem::create_directories(full);
    temp_dir in_temp(full);
    listing_upload up = make_upload(env, l);
    ASSERT_EQ(up.run(), 0);

    const std::vector<std::string> asked = env.gui->texts();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].find("Failed to load"), std::string::npos) << asked[0];
    EXPECT_NE(asked[0].find("could not be made"), std::string::npos) << asked[0];
    // Why: the temporary folder.
    EXPECT_NE(asked[0].find(full), std::string::npos) << asked[0];
    const std::vector<std::string> sent = sent_pictures(env, up);
    ASSERT_EQ(sent.size(), 3u);
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i], upload_test::picture_bytes(int(i) + 1)) << "picture " << i + 1 << " as stored";
}
