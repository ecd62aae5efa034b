/*
 * Tests the picture and video uploads to eBay. `parse_create_image` reads REST replies and
 * `parse_upload_picture` reads XML replies, and each turns the reply into an `ebay::picture`.
 * `upload_picture` and `upload_video` send real files to the test server that `ebay_env` sets up.
 * Failures come as three kinds of exception: `ebay::error`, which carries eBay's own error codes
 * and the raw reply; `transfer_interrupted`, for replies worth another try; and plain
 * `std::runtime_error` for the rest. A reply that cannot be read must be written to
 * `last_failed_reply.xml` in the temporary home's cwd folder, so those tests set up a `temp_home`
 * first. The server records each request, and the tests read them back by path to check the
 * method, headers and body.
 */
#include "ebay/error.h"
#include "ebay/pictureupload.h"
#include "ebay/xml.h"
#include "listingenv.h"
#include "support/ebayreplies.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

using listing_test::ebay_env;

namespace {

// The body of a fixture that holds a status line, headers and a body.
std::string reply_body(const std::string& reply)
{
    // The blank line that ends the headers is four characters long, so the body starts at at + 4.
    // A fixture with no blank line gives an empty string, and the ASSERT_FALSE after the load
    // stops the test there instead of parsing nothing.
    auto at = reply.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : reply.substr(at + 4);
}

// Every upload request is expected under this base path, for both the picture and the video
// endpoints.
const char* const media = "/commerce/media/v1_beta";

// The exact message for a 2xx reply that carries no usable `imageUrl`. The table compares it word
// for word, and a row with this message also triggers the failure-file check.
const std::string unread_picture =
    "imageUrl not found: eBay's answer to the picture could not be read, so the picture did not go up.";

}

TEST(CreateImageReply, Table)
{
    testing_support::temp_home home;   // the failure files go to its folder
    const std::string created =
        reply_body(testing_support::ebay_reply("rest/media-create-image-201.txt"));
    ASSERT_FALSE(created.empty());
    // A successful REST reply gives only the full-size address, so no sizes are filled in.
    ebay::picture p = ebay::parse_create_image(201, created);
    EXPECT_EQ(p.url, "https://i.ebayimg.com/images/g/Pb6AAeSwz4Unr2Tk/s-l1600.jpg");
    EXPECT_TRUE(p.members.empty());

    // The refusal holds both `message` and `longMessage`; `what()` must be built as errorId, a
    // colon and the long message, so "Image too small" must not appear.
    const std::string refused =
        R"({"errors":[{"errorId":190003,"domain":"API_MEDIA","category":"REQUEST","message":"Image too small",)"
        R"("longMessage":"The image must be at least 500 pixels on its longest side."}]})";
    try {
        ebay::parse_create_image(400, refused);
        // This line is reached only when the parse returns. ADD_FAILURE marks the test failed and
        // lets it carry on.
        ADD_FAILURE() << "no exception";
    } catch (const ebay::error& e) {
        EXPECT_TRUE(e.has(190003));
        EXPECT_EQ(e.request, "picture");
        EXPECT_EQ(e.reply, refused);
        EXPECT_EQ(std::string(e.what()), "190003: The image must be at least 500 pixels on its longest side.");
    }

    // A busy service and a reply that broke off are worth another try
    // (transfer_interrupted); the rest is not.
    struct {
        // The HTTP status handed to the parser along with the body.
        unsigned status;
        std::string reply;
        // The whole expected `what()` text, compared exactly.
        std::string what;
        // True when the row must raise `transfer_interrupted`; false when it must raise a plain
        // `runtime_error`.
        bool interrupted;
    } failures[] = {
        // A reply of another shape: the seller reads what was not done, the
        // reply goes to the failure files.
        {201, R"({"expirationDate":"2027-01-11T16:42:07.000Z"})", unread_picture, false},
        {201, R"({"imageUrl":""})", unread_picture, false},
        {201, "", "Failed to upload picture: eBay broke off the reply.", true},
        {201, R"({"imageUrl":"https://i.ebayimg)", "Failed to upload picture: eBay broke off the reply.", true},
        {500, "<html>oops</html>", "Failed to upload picture: eBay is out of service.", true},
        // eBay's own errors are its words to the seller.
        {503, R"({"errors":[{"errorId":2001,"message":"Busy."}]})",
         "Failed to upload picture: eBay is out of service.\n2001: Busy.", true},
        {429, "", "Failed to upload picture: eBay is too busy to answer.", true},
        {404, "<html>gone</html>", "Failed to upload picture: eBay does not know what was asked for.", false},
    };
    // An `ebay::error` from any row fails the test. Even the 503 row, which holds eBay's errors,
    // must come out as an outage with the error text added after a newline, as "…out of
    // service.\n2001: Busy.".
    for (const auto& f : failures) {
        try {
            ebay::parse_create_image(f.status, f.reply);
            ADD_FAILURE() << "no exception for " << f.reply;
        } catch (const ebay::error&) {
            ADD_FAILURE() << "an eBay error for " << f.reply;
        } catch (const ebay::transfer_interrupted& e) {
            EXPECT_TRUE(f.interrupted) << f.reply;
            EXPECT_EQ(std::string(e.what()), f.what);
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(f.interrupted) << f.reply;
            EXPECT_EQ(std::string(e.what()), f.what);
            // Only the rows whose reply was complete but of the wrong shape are stored for the
            // seller to look at. Empty or cut-off bodies are treated as interrupted instead.
            if (f.what == unread_picture) {
                EXPECT_EQ(testing_support::read_file(home.path() + "/cwd/last_failed_reply.xml"), f.reply);
            }
        }
    }
}

TEST(UploadPicture, PostsTheFileAsImageWithTheBearerToken)
{
    ebay_env env;
    // The length 22 is given because the bytes hold a NUL, and the C-string constructor would stop
    // there and drop the rest.
    const std::string bytes("\xff\xd8\xff\xe0JFIF\0\x01 picture bytes", 22);
    // The file name holds a space; the upload must still find and read the file at this path.
    std::string path = env.write_temp("photo 1.jpg", bytes);
    ebay::picture p = ebay::upload_picture("user-token", path);
    // The test server answers with an address under its own base URL, so the URL must come from
    // the reply and not be built by the client.
    EXPECT_EQ(p.url, env.standin.base_url() + "/images/g/1/s-l1600.jpg");
    EXPECT_TRUE(p.members.empty());

    auto got = env.server().received(std::string(media) + "/image/create_image_from_file");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].header("Authorization"), "Bearer user-token");
    // The boundary is the fixed string "MIME_boundary", so the header can be compared exactly.
    EXPECT_EQ(got[0].header("Content-Type"), "multipart/form-data; boundary=MIME_boundary");
    // There must be exactly one multipart part, named "image", and it must equal the file byte for
    // byte, NUL included.
    ASSERT_EQ(got[0].files.count("image"), 1u);
    EXPECT_EQ(got[0].files.at("image"), bytes);
    EXPECT_EQ(got[0].files.size(), 1u);
}

TEST(UploadPicture, RefusalAndMissingFile)
{
    ebay_env env;
    std::string path = env.write_temp("p.jpg", "jpeg");
    // The next POST to the create endpoint gets a 400 carrying eBay's error 190001, which must
    // come back as an `ebay::error` tagged "picture".
    env.server().script("POST", std::string(media) + "/image/create_image_from_file",
                        {400, R"({"errors":[{"errorId":190001,"message":"The image is not valid."}]})",
                         "application/json", {}, 1});
    try {
        ebay::upload_picture("t", path);
        ADD_FAILURE() << "no exception";
    } catch (const ebay::error& e) {
        EXPECT_TRUE(e.has(190001));
        EXPECT_EQ(e.request, "picture");
    }

    // A file that cannot be read is not uploaded as its own path.
    env.server().clear_received();
    // The received requests were cleared just before, so the empty check after this call proves
    // that a path that cannot be read fails before any request is sent.
    EXPECT_THROW(ebay::upload_picture("t", env.home.path() + "/missing.jpg"), std::runtime_error);
    EXPECT_TRUE(env.server().received().empty());
}

TEST(UploadPicReply, Table)
{
    testing_support::temp_home home;
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><UploadSiteHostedPicturesResponse "
                             "xmlns=\"urn:ebay:apis:eBLBaseComponents\">";
    const std::string tail = "</UploadSiteHostedPicturesResponse>";
    // Height is written before width, the reverse of the argument order, so the parser must find
    // each child by name and not by its position.
    auto member = [](const char* url, const char* w, const char* h) {
        return std::string("<PictureSetMember><MemberURL>") + url + "</MemberURL><PictureHeight>" + h +
               "</PictureHeight><PictureWidth>" + w + "</PictureWidth></PictureSetMember>";
    };

    // Warning, full-size address and three sizes in reply order.
    std::string full = head +
                       "<Ack>Warning</Ack><Errors><ShortMessage>s</ShortMessage><LongMessage>Resized.</LongMessage>"
                       "<ErrorCode>21918001</ErrorCode><SeverityCode>Warning</SeverityCode></Errors>"
                       "<SiteHostedPictureDetails><PictureSet>Supersize</PictureSet>"
                       "<FullURL>https://pics.example/1.jpg?a=1&amp;b=2</FullURL>" +
                       member("https://pics.example/1_3.jpg", "1600", "1200") +
                       member("https://pics.example/1_1.jpg", "400", "300") +
                       member("https://pics.example/1_2.jpg", "800", "600") + "</SiteHostedPictureDetails>" + tail;
    // An Ack of Warning is not a failure; the warning is ignored. The `&amp;` in FullURL must be
    // decoded to `&`.
    ebay::picture p = ebay::parse_upload_picture(full);
    EXPECT_EQ(p.url, "https://pics.example/1.jpg?a=1&b=2");
    ASSERT_EQ(p.members.size(), 3u);
    // The members keep the reply's order (1600, 400, 800) and are not sorted by size.
    EXPECT_EQ(p.members[0].url, "https://pics.example/1_3.jpg");
    EXPECT_EQ(p.members[0].width, 1600);
    EXPECT_EQ(p.members[0].height, 1200);
    EXPECT_EQ(p.members[1].width, 400);
    EXPECT_EQ(p.members[2].width, 800);
    // A size that is no whole number is a reply that cannot be read (once "800px" read as 800).
    EXPECT_THROW(ebay::parse_upload_picture(head + "<Ack>Success</Ack><SiteHostedPictureDetails>"
                                                   "<FullURL>https://pics.example/1.jpg</FullURL>" +
                                            member("https://pics.example/1_2.jpg", "800px", "600") +
                                            "</SiteHostedPictureDetails>" + tail),
                 std::runtime_error);

    // The maker's own reply: only the full-size address.
    p = ebay::parse_upload_picture(head + "<SiteHostedPictureDetails><FullURL>http://server/media/9.jpg</FullURL>"
                                          "</SiteHostedPictureDetails>" + tail);
    // A reply with no Ack and no members still yields its FullURL and an empty member list.
    EXPECT_EQ(p.url, "http://server/media/9.jpg");
    EXPECT_TRUE(p.members.empty());

    // eBay's errors.
    std::string errors = head + "<Ack>Failure</Ack><Errors><ShortMessage>s</ShortMessage><LongMessage>Picture too "
                                "large.</LongMessage><ErrorCode>21917241</ErrorCode><SeverityCode>Error</SeverityCode>"
                                "</Errors>" + tail;
    // An Ack of Failure with an error of severity Error becomes an `ebay::error`. It keeps the
    // whole reply text and the tag "picture".
    try {
        ebay::parse_upload_picture(errors);
        ADD_FAILURE() << "no exception";
    } catch (const ebay::error& e) {
        EXPECT_TRUE(e.has(21917241));
        EXPECT_EQ(e.request, "picture");
        EXPECT_EQ(e.reply, errors);
    }

    // No address.
    std::string none = head + "<Ack>Success</Ack>" + tail;
    // A reply with a Success Ack but no FullURL is unreadable. The message names the missing
    // element, and the reply is written to the failure file.
    try {
        ebay::parse_upload_picture(none);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "FullURL element not found: eBay's answer to the picture could not be read, "
                                         "so the picture did not go up.");
        EXPECT_EQ(testing_support::read_file(home.path() + "/cwd/last_failed_reply.xml"), none);
    }

    // A size without its width; a reply that is not XML.
    std::string no_width = head + "<SiteHostedPictureDetails><FullURL>u</FullURL><PictureSetMember><MemberURL>m"
                                  "</MemberURL><PictureHeight>1</PictureHeight></PictureSetMember>"
                                  "</SiteHostedPictureDetails>" + tail;
    // A member without PictureWidth raises the narrower `missing_element` type, not just a
    // `runtime_error`.
    EXPECT_THROW(ebay::parse_upload_picture(no_width), ebay::missing_element);
    try {
        ebay::parse_upload_picture("Internal Server Error");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 only looks for a match at the start, so a result of 0 means the
        // message begins with that prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Failed to parse XML:\n", 0), 0u);
    }
}

TEST(UploadVideo, CreatesThenUploads)
{
    // The first file holds NULs, so its length of 24 is given; the second is empty. Both must
    // still do a create and then an upload.
    for (std::string bytes : {std::string("\0\0\0\x18" "ftypmp42 video bytes", 24), std::string()}) {
        ebay_env env;
        std::string path = env.write_temp("clip.mp4", bytes);
        std::string id = ebay::upload_video("user-token", path);
        // The id is taken from the create reply, and the upload path is then built from it.
        EXPECT_FALSE(id.empty());

        auto created = env.server().received(std::string(media) + "/video");
        ASSERT_EQ(created.size(), 1u);
        // The declared size is the file length: 24 for the first file and 0 for the empty one.
        EXPECT_EQ(created[0].body, "{\"classification\": [\"ITEM\"],\"size\": " + std::to_string(bytes.size()) +
                                       ",\"title\": \"string\"}");
        EXPECT_EQ(created[0].header("Content-Type"), "application/json");
        EXPECT_EQ(created[0].header("Authorization"), "Bearer user-token");

        auto uploaded = env.server().received(std::string(media) + "/video/" + id + "/upload");
        ASSERT_EQ(uploaded.size(), 1u);
        EXPECT_EQ(uploaded[0].method, "POST");
        EXPECT_EQ(uploaded[0].body, bytes);
        // The upload sends the raw bytes as octet-stream, not multipart as pictures are.
        EXPECT_EQ(uploaded[0].header("Content-Type"), "application/octet-stream");
        EXPECT_EQ(uploaded[0].header("Authorization"), "Bearer user-token");
    }
}

TEST(UploadVideo, Failures)
{
    const std::string create_path = std::string(media) + "/video";
    struct {
        const char* name;
        standin::scripted_reply create;
        int upload_status;     // 0: no script for the upload
        const char* what;      // start of the message
        // The number of upload requests expected after the create; the row's total of received
        // requests is 1 + uploads.
        size_t uploads;
    } cases[] = {
        {"create refused", {400, R"({"errors":[{"errorId":190200}]})", "application/json", {}, 1}, 0,
         "Failed to create video: eBay refused the request.\n190200", 0},   // eBay's error, not its JSON
        {"no Location", {201, "", "text/plain", {}, 1}, 0, "Failed to upload video: eBay answered without", 0},
        {"Location without id", {201, "", "text/plain", {{"Location", "https://apim.ebay.com/"}}, 1}, 0,
         "Failed to upload video: eBay answered without", 0},
        {"upload refused", {201, "", "text/plain", {{"Location", "https://apim.ebay.com/commerce/media/v1_beta/video/abc123"}}, 1},
         500, "Failed to upload video: eBay is out of service.", 1},
    };
    // The first three rows must stop after the create. A missing Location, or one that has no id
    // after the path, must not lead to an upload request.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ebay_env env;
        std::string path = env.write_temp("clip.mp4", "video");
        env.server().script("POST", create_path, c.create);
        // A row with upload_status 0 leaves the upload path unscripted, because that row never
        // reaches it.
        if (c.upload_status)
            env.server().script("POST", create_path + "/abc123/upload", {c.upload_status, "broken", "text/plain", {}, 1});
        try {
            ebay::upload_video("t", path);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.what, 0), 0u) << e.what();
            EXPECT_EQ(std::string(e.what()).find("broken"), std::string::npos) << e.what();   // the reply is not quoted
        }
        // Every row sends the create once. Only the row whose Location carries "abc123" goes on to
        // the upload.
        EXPECT_EQ(env.server().received().size(), 1 + c.uploads);
    }
}

// The Location names another host and port; only its final path segment is used, so the upload and
// its token still go to the media path on the test server.
TEST(UploadVideo, TokenGoesOnlyToTheMediaHost)
{
    ebay_env env;
    std::string path = env.write_temp("clip.mp4", "video");
    env.server().script("POST", std::string(media) + "/video",
                        {201, "", "text/plain", {{"Location", "https://elsewhere.example:8443/commerce/media/v1_beta/video/abc123"}}, 1});
    env.server().script("POST", std::string(media) + "/video/abc123/upload", {200, "", "text/plain", {}, 1});
    EXPECT_EQ(ebay::upload_video("t", path), "abc123");
    auto uploads = env.server().received(std::string(media) + "/video/abc123/upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].header("Authorization"), "Bearer t");
}

TEST(UploadVideo, MissingFileSendsNothing)
{
    ebay_env env;
    // Reading the file comes before the create request, so a missing file leaves the server with
    // no requests at all.
    EXPECT_THROW(ebay::upload_video("t", env.home.path() + "/none.mp4"), std::runtime_error);
    EXPECT_TRUE(env.server().received().empty());
}
