// The stand-in's answers around a submitted listing.
#include "platform/httprequest.h"
#include "standinget.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

namespace {

}

// With nothing stored the next number is 1. Storing 41 makes the next one 42, one past the number
// last used.
TEST(StandinListing, NextNumberFollowsTheNumberUsed)
{
    testing_support::standin_fixture standin;
    EXPECT_EQ(standin_get(standin, "/nextnumber"), "1");
    EXPECT_EQ(standin_get(standin, "/nextnumber?number=41"), "ok");
    EXPECT_EQ(standin_get(standin, "/nextnumber"), "42");
    // The query value is percent-decoded and stored as text, not checked as a number, under "last
    // stock number".
    EXPECT_EQ(standin_get(standin, "/nextnumber?number=7%26x%3d1"), "ok");
    EXPECT_EQ(standin.server().get("last stock number").value_or(""), "7&x=1");
}

TEST(StandinListing, MpnImagesTakeAPictureWithItsPart)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    const std::string picture = home.path() + "/first.jpg";
    testing_support::write_file(picture, "JPEGDATA");
    // The image field names a file on disk, which is sent as a file part beside the text fields.
    const std::map<std::string, std::string> files{{"image", picture}};

    HttpRequest post("127.0.0.1", "/mpn-images/", true);
    post.port = standin.port();
    post.set_multipart({{"part", "Front Fender"}, {"make", "Honda"}, {"model", "CBR600RR"}, {"submodel", ""},
                        {"year", "2005"}},
                       &files);
    EXPECT_EQ(post.send(), "ok");
    // The picture's bytes are kept under a key built from the part field.
    EXPECT_EQ(standin.server().get("mpn image Front Fender").value_or(""), "JPEGDATA");

    HttpRequest without_image("127.0.0.1", "/mpn-images/", true);
    without_image.port = standin.port();
    without_image.set_multipart({{"part", "Front Fender"}});
    without_image.send();
    // A post without an image file is refused with 400.
    EXPECT_EQ(without_image.status_code(), 400u);
}

TEST(StandinListing, ItemPagesShowTheItemAsRevised)
{
    testing_support::standin_fixture standin;
    standin.server().put("ebay/item/335207641982/sku", "CF-2291 #B_1 <x>");
    const std::string page = standin_get(standin, "/itm/335207641982");
    // The SKU comes from the server's store under ebay/item/<id>/sku and is HTML-escaped on the
    // page.
    EXPECT_NE(page.find("Item 335207641982: Active, SKU CF-2291 #B_1 &lt;x&gt;"), std::string::npos) << page;
    EXPECT_NE(standin_get(standin, "/itm/335207641975").find("Item 335207641975: Completed"), std::string::npos);
    HttpRequest missing("127.0.0.1", "/itm/1", true);
    missing.port = standin.port();
    missing.send();
    // An item number the server doesn't know answers 404.
    EXPECT_EQ(missing.status_code(), 404u);
}
