#include "listing/mpnimagepost.h"

#include "core/peerchanges.h"
#include "core/settings.h"
#include "ebay/accesstoken.h"
#include "pictures/picturefiles.h"
#include "platform/background.h"
#include "support/loopback.h"
#include "support/stalledserver.h"
#include "support/tempsettings.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <chrono>

// Offering a listing's first picture to the MPN collection never waits for
// an expired token's renewal (nor reads the picture) on the calling thread,
// which is the GUI thread when a listing starts; the picture arrives once
// the identity service answers.
TEST(MpnImagePost, AnExpiredTokenIsRenewedOffTheCallingThread)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::stalled_server slow(standin.base_url());
    write_registry_string(wxString::FromUTF8(slow.base_url()), "Server URL");
    write_registry_string(wxString::FromUTF8(slow.base_url()), "eBay URL");
    set_access_token_source(ebay::access_token);
    set_ebay_access_token("expired-token");
    write_registry_dword("eBay Access Token Expires At", 1000);
    set_ebay_refresh_token("refresh-token");
    write_registry_dword("eBay Refresh Token Expires At", 2000000000);
    slow.hold("/identity/v1/oauth2/token");
    slow.hold("/mpn-images/", "ok", "text/plain");

    const std::string picture = home.path() + "/first.jpg";
    testing_support::write_file(picture, picture_files::jpeg_bytes(picture_files::quarters(8, 8)));
    part fender;
    fender.title = "Front Fender";
    model bike;
    bike.make = "Honda";
    bike.ranges.push_back({"CBR600RR", "", 2003, 2006});
    const std::vector<wxString> pictures{wxString::FromUTF8(picture)};

    EXPECT_TRUE(testing_support::finishes([&] { post_mpn_image(fender, bike, 2005, pictures); }))
        << "the post waited for the token";
    // Under way from the call on: a close that begins now waits for it.
    EXPECT_EQ(peer_change_list::current().all().size(), 1u) << "the change began only on the post's thread";
    ASSERT_TRUE(testing_support::eventually([&] { return slow.waiting() == 1; }));
    EXPECT_EQ(slow.arrived(), 1u) << "the picture went before the token was renewed";

    slow.release();
    EXPECT_TRUE(testing_support::eventually([&] { return slow.arrived() == 2; }))
        << "the picture was not posted";
    platform::wait_for_background_work();
    set_access_token_source({});
}

// A first picture cut short since it was added (or no picture at all) is
// not offered; a whole one is.
TEST(MpnImagePost, OnlyAPictureThatDecodesWholeIsPosted)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::stalled_server slow(standin.base_url());
    write_registry_string(wxString::FromUTF8(slow.base_url()), "Server URL");
    write_registry_string(wxString::FromUTF8(slow.base_url()), "eBay URL");
    set_ebay_access_token("demo-token");
    write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
    slow.hold("/mpn-images/", "ok", "text/plain");
    part fender;
    fender.title = "Front Fender";
    model bike;
    bike.make = "Honda";
    bike.ranges.push_back({"CBR600RR", "", 2003, 2006});
    const std::string whole = picture_files::jpeg_bytes(picture_files::quarters(300, 200));
    const std::string cut = home.path() + "/cut.jpg", junk = home.path() + "/junk.jpg", good = home.path() + "/good.jpg";
    testing_support::write_file(cut, whole.substr(0, whole.size() * 6 / 10));
    testing_support::write_file(junk, "not a picture at all");
    testing_support::write_file(good, whole);
    for (const std::string& refused : {cut, junk})
        post_mpn_image(fender, bike, 2005, {wxString::FromUTF8(refused)});
    platform::wait_for_background_work();
    EXPECT_EQ(slow.arrived(), 0u);
    post_mpn_image(fender, bike, 2005, {wxString::FromUTF8(good)});
    EXPECT_TRUE(testing_support::eventually([&] { return slow.arrived() == 1; }));
    slow.release();
    platform::wait_for_background_work();
}
