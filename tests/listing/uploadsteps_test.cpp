#include "listing/uploadsteps.h"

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
