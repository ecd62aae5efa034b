#include "listing/uploadsteps.h"

#include "platform/settingsstore.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

TEST(UploadSteps, PlaceholdersFromTheHighestNumberDown)
{
    std::map<int, std::string> ten;
    for (int i = 1; i <= 10; ++i)
        ten[i] = "u" + std::to_string(i);
    EXPECT_EQ(replace_image_placeholders("$IMAGE1 $IMAGE10 $IMAGE1", ten), "u1 u10 u1");
    const std::map<int, std::string> three{{1, "a"}, {2, "b"}, {3, "c"}};
    EXPECT_EQ(replace_image_placeholders("$IMAGE1 $IMAGE10 $image2", three), "a $IMAGE10 $image2");
    // An address holding a placeholder is not expanded again.
    EXPECT_EQ(replace_image_placeholders("$IMAGE2", {{1, "x"}, {2, "$IMAGE1"}}), "$IMAGE1");
}

TEST(UploadSteps, BestAddressIsTheFirstLargestSize)
{
    ebay::picture p;
    p.url = "full";
    EXPECT_EQ(best_picture_address(p), "full");
    p.members = {{"small", 400, 300}, {"big1", 1600, 1200}, {"big2", 1600, 1200}};
    EXPECT_EQ(best_picture_address(p), "big1");
}

TEST(UploadSteps, SiteIsMotorsOnlyForCategoriesInTheTree)
{
    categorytree tree;
    tree[6000][6028] = "Parts";
    tree[6028][35583] = "Fenders";
    EXPECT_EQ(listing_site(tree, "35583"), 100);
    EXPECT_EQ(listing_site(tree, "6000"), 0);   // a root is nobody's child
    EXPECT_EQ(listing_site(tree, "99"), 0);
    EXPECT_EQ(listing_site({}, "35583"), 0);
}

TEST(UploadSteps, ReportPathEncodesEveryValueAndOrdersFees)
{
    ebay::item it;
    it.item_id = "336500000001";
    it.view_url = "https://www.ebay.com/itm/1?a=b&c=d#x";
    it.fees = {{"b Fee", 2.666666f}, {"a", 0.35f}, {"big", 1200000.0f}};
    EXPECT_EQ(report_path("x&y=z#", it, "7 8"),
              "/additem?username=x%26y%3dz%23&url=https%3a%2f%2fwww%2eebay%2ecom%2fitm%2f1%3fa%3db%26c%3dd%23x"
              "&id=336500000001&number=7%208&fee=a:0.35&fee=b%20Fee:2.66667&fee=big:1.2e%2b06");
    EXPECT_EQ(stock_number_text(it, false), "0001");
    it.stock_number = 42;
    EXPECT_EQ(stock_number_text(it, true), "42");
}

TEST(UploadSteps, RefusalsSortCompatibilityFirst)
{
    auto kind = [](std::map<int, std::string> codes) { return classify_refusal(ebay::error(codes, "", "")); };
    EXPECT_EQ(kind({{87, ""}, {21917122, ""}}), refusal::compatibility);
    EXPECT_EQ(kind({{21916724, ""}}), refusal::compatibility);
    EXPECT_EQ(kind({{87, ""}}), refusal::category);
    EXPECT_EQ(kind({{5, ""}}), refusal::other);
}

// Prices and rates are kept in whole cents: a price that floating point holds
// a hair low keeps its cent, a third decimal is cut off.
TEST(UploadSteps, HistoryKeepsPricesToTheCent)
{
    testing_support::temp_home home;
    const struct {
        double price;
        float rate;
        std::uint32_t price_cents, rate_cents;
    } cases[] = {
        {19.99, 12.99f, 1999, 1299},
        {19.999, 0.1f, 1999, 10},
        {0.1, 24.5f, 10, 2450},
        {0, 0, 0, 0},
    };
    const model vehicle;
    const part templ;
    const std::string description;
    std::int64_t now = 1'800'000'000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        ebay::item it;
        it.price = c.price;
        it.start_price = c.price;
        it.domestic.options.resize(1);
        it.domestic.options[0].service = "UPSGround";
        it.domestic.options[0].rate = c.rate;
        it.international.options.resize(1);
        it.international.options[0].service = "UPSWorldwide";
        it.international.options[0].rate = c.rate;
        const upload_copies copies{it, vehicle, templ, description};
        const std::string key = write_history_record(now++, copies);
        auto dword = [&](const char* name) {
            auto v = platform::reg_get(key, name);
            return v ? v->dword : 0xffffffffu;
        };
        EXPECT_EQ(dword("bin price"), c.price_cents);
        EXPECT_EQ(dword("start price"), c.price_cents);
        EXPECT_EQ(dword("domestic rate"), c.rate_cents);
        EXPECT_EQ(dword("international rate"), c.rate_cents);
    }
}
