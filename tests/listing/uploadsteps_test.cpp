/*
 * Tests the separate steps of a listing upload. These are expanding picture placeholders, picking
 * a picture address and a listing site, building the report path, and sorting eBay refusals.
 * History records are written into a fresh settings store and read back value by value, and the
 * title mileage sent in the upload form is checked. Each history test sets up its own temp_home,
 * so records start from an empty store.
 */
#include "listing/uploadsteps.h"

#include "core/moneytext.h"
#include "core/settings.h"
#include "platform/settingsstore.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

// Placeholders are matched as whole numbers: $IMAGE10 is never read as $IMAGE1 followed by a 0.
TEST(UploadSteps, PlaceholdersFromTheHighestNumberDown)
{
    std::map<int, std::string> ten;
    for (int i = 1; i <= 10; ++i)
        ten[i] = "u" + std::to_string(i);
    // With ten addresses, both $IMAGE1 and $IMAGE10 expand, and a repeated placeholder expands
    // each time.
    EXPECT_EQ(replace_image_placeholders("$IMAGE1 $IMAGE10 $IMAGE1", ten), "u1 u10 u1");
    const std::map<int, std::string> three{{1, "a"}, {2, "b"}, {3, "c"}};
    // With only three addresses, $IMAGE10 stays as written, and the lower-case $image2 is not a
    // placeholder.
    EXPECT_EQ(replace_image_placeholders("$IMAGE1 $IMAGE10 $image2", three), "a $IMAGE10 $image2");
    // An address holding a placeholder is not expanded again.
    EXPECT_EQ(replace_image_placeholders("$IMAGE2", {{1, "x"}, {2, "$IMAGE1"}}), "$IMAGE1");
}

TEST(UploadSteps, BestAddressIsTheFirstLargestSize)
{
    // With no sized members the plain url is the address.
    ebay::picture p;
    p.url = "full";
    EXPECT_EQ(best_picture_address(p), "full");
    p.members = {{"small", 400, 300}, {"big1", 1600, 1200}, {"big2", 1600, 1200}};
    // big1 and big2 tie at 1600 x 1200, so the first of the largest wins over the later one and
    // over the smaller one.
    EXPECT_EQ(best_picture_address(p), "big1");
}

TEST(UploadSteps, SiteIsMotorsOnlyForCategoriesInTheTree)
{
    categorytree tree;
    tree[6000][6028] = "Parts";
    tree[6028][35583] = "Fenders";
    // 35583 is a child of 6028 in the tree, so it gets site 100. 6000 only appears as a parent,
    // and 99 and the empty tree have no entry, so each of those gets 0.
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
    it.fees = {{"b Fee", 2.67_usd}, {"a", 0.35_usd}, {"big", 1200000_usd}};
    // Every value is percent-encoded with lower-case hex, including '.', ':' and space, and the
    // digit-only id passes unchanged. Fees come out sorted by name ("a" < "b Fee" < "big"), with
    // 1200000 written without cents.
    EXPECT_EQ(report_path("x&y=z#", it, "7 8"),
              "/additem?username=x%26y%3dz%23&url=https%3a%2f%2fwww%2eebay%2ecom%2fitm%2f1%3fa%3db%26c%3dd%23x"
              "&id=336500000001&number=7%208&fee=a:0.35&fee=b%20Fee:2.67&fee=big:1200000");
    EXPECT_EQ(stock_number_text(it, false), "0001");
    it.stock_number = 42;
    EXPECT_EQ(stock_number_text(it, true), "42");
}

TEST(UploadSteps, RefusalsSortCompatibilityFirst)
{
    // Builds an error from the given codes, with empty texts.
    auto kind = [](std::map<int, std::string> codes) { return classify_refusal(ebay::error(codes, "", "")); };
    // When a compatibility code appears alongside 87, compatibility wins; 87 alone is a category
    // refusal.
    EXPECT_EQ(kind({{87, ""}, {21917122, ""}}), refusal::compatibility);
    EXPECT_EQ(kind({{21916724, ""}}), refusal::compatibility);
    EXPECT_EQ(kind({{87, ""}}), refusal::category);
    EXPECT_EQ(kind({{5, ""}}), refusal::other);
}

// Prices and rates are kept in whole cents, from a cent to the largest amount
// a box takes.
TEST(UploadSteps, HistoryKeepsPricesToTheCent)
{
    // A fresh home so that records from other tests cannot be read here.
    testing_support::temp_home home;
    const struct {
        money price;
        money rate;
        std::uint32_t price_cents, rate_cents;
    } cases[] = {
        {19.99_usd, 12.99_usd, 1999, 1299},
        {21474836.47_usd, 0.1_usd, 2147483647, 10},
        {0.1_usd, 24.5_usd, 10, 2450},
        {0_usd, 0_usd, 0, 0},
    };
    const model vehicle;
    const part templ;
    const std::string description;
    // now advances by one for each record, so each case is written with its own time.
    std::int64_t now = 1'800'000'000;
    for (const auto& c : cases) {
        SCOPED_TRACE(money_text(c.price));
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
            // A missing value reads as 0xffffffff, which no case expects, so it fails the check.
            return v ? v->dword : 0xffffffffu;
        };
        EXPECT_EQ(dword("bin price"), c.price_cents);
        EXPECT_EQ(dword("start price"), c.price_cents);
        EXPECT_EQ(dword("domestic rate"), c.rate_cents);
        EXPECT_EQ(dword("international rate"), c.rate_cents);
    }
}

// Every value a history record keeps, by name, type and text, for a listing
// with everything filled in and for a bare one (no shipping rows: no service
// and no rate). Records on disk are read by this program and older copies of
// it, so what is kept must not move.
TEST(UploadSteps, HistoryRecordKeepsEveryValueUnderItsName)
{
    testing_support::temp_home home;
    using v = platform::reg_value;
    model vehicle;
    vehicle.make = "Honda";
    vehicle.ranges = {modelrange{"CBR600RR", "ABS", 2007, 2012}};
    part templ;
    templ.title = "Headlight";
    templ.id = 41;
    const std::string description = "<p>Works.</p>";

    ebay::item full;
    full.title = "2009 Honda CBR600RR Headlight";
    full.sku = "B1 Shelf 7";
    full.uuid = "0123456789abcdef0123456789abcdef";
    full.picture_files.push_back("/photos/a.jpg");
    // Names are joined with ';' in "images", so a ';' inside a name is escaped.
    full.picture_files.push_back("/photos/b;c.jpg");
    full.price = 49.99_usd;
    full.start_price = 19.5_usd;
    full.best_offer = true;
    full.quantity = 3;
    full.domestic.flat = false;
    full.domestic.options.resize(2);
    full.domestic.options[0].service = "UPSGround";
    full.domestic.options[0].rate = 12.99_usd;
    // The second domestic row has no rate. Only the first row's service and rate are kept, under
    // "domestic service" and "domestic rate".
    full.domestic.options[1].service = "USPSPriority";
    full.international.flat = true;
    full.international.options.resize(1);
    full.international.options[0].service = "UPSWorldwide";
    full.international.options[0].rate = 40.0_usd;
    full.depth = 6;
    full.length = 12;
    full.width = 8;
    full.weight_major = 3;
    full.weight_minor = 4;

    const struct {
        const char* what;
        ebay::item item;
        std::map<std::string, v> kept;
    } cases[] = {
        {"everything",
         full,
         {{"images", v::of_text("/photos/a.jpg;/photos/b\\\\;c.jpg")},   // escaped by the store
          {"make", v::of_text("Honda")},
          {"model", v::of_text("CBR600RR ABS")},
          {"years", v::of_text("2007-2012")},
          {"part", v::of_text("Headlight")},
          {"part id", v::of_dword(41)},
          {"description", v::of_text("<p>Works.</p>")},
          {"bin price", v::of_dword(4999)},
          {"start price", v::of_dword(1950)},
          {"best offer", v::of_dword(1)},
          {"title", v::of_text("2009 Honda CBR600RR Headlight")},
          {"label", v::of_text("B1 Shelf 7")},
          {"uuid", v::of_text("0123456789abcdef0123456789abcdef")},
          {"quantity", v::of_dword(3)},
          {"domestic flat", v::of_dword(0)},
          {"domestic service", v::of_text("UPSGround")},
          {"domestic rate", v::of_dword(1299)},
          {"international flat", v::of_dword(1)},
          {"international service", v::of_text("UPSWorldwide")},
          {"international rate", v::of_dword(4000)},
          {"depth", v::of_dword(6)},
          {"length", v::of_dword(12)},
          {"width", v::of_dword(8)},
          {"weight major", v::of_dword(3)},
          {"weight minor", v::of_dword(4)}}},
        {"bare",
         ebay::item(),
         {{"images", v::of_text("")},
          {"make", v::of_text("Honda")},
          {"model", v::of_text("CBR600RR ABS")},
          {"years", v::of_text("2007-2012")},
          {"part", v::of_text("Headlight")},
          {"part id", v::of_dword(41)},
          {"description", v::of_text("<p>Works.</p>")},
          {"bin price", v::of_dword(0)},
          {"start price", v::of_dword(0)},
          {"best offer", v::of_dword(0)},
          {"title", v::of_text("")},
          {"label", v::of_text("")},
          {"quantity", v::of_dword(1)},
          {"domestic flat", v::of_dword(1)},
          {"international flat", v::of_dword(1)},
          {"depth", v::of_dword(0)},
          {"length", v::of_dword(0)},
          {"width", v::of_dword(0)},
          {"weight major", v::of_dword(0)},
          {"weight minor", v::of_dword(0)}}},
    };
    std::int64_t now = 1'800'000'000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string key = write_history_record(now++, upload_copies{c.item, vehicle, templ, description});
        std::map<std::string, v> kept;
        for (const auto& [name, value] : platform::reg_values(key))
            kept[name] = value;
        // Equal counts mean nothing extra is kept. The bare item keeps an empty title and label
        // but no uuid, service or rate, and it defaults to quantity 1 and flat shipping.
        ASSERT_EQ(kept.size(), c.kept.size());
        for (const auto& [name, value] : c.kept) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(kept.count(name));
            // A value must match in type as well as content: text and dword are both compared.
            EXPECT_EQ(kept[name].type, value.type);
            EXPECT_EQ(kept[name].text, value.text);
            EXPECT_EQ(kept[name].dword, value.dword);
        }
    }
}

TEST(UploadSteps, TitleMileageIsSentOnlyAsAWholeNumber)
{
    testing_support::temp_home home;
    const ebay::item it;
    const model vehicle;
    const part templ;
    const std::string description;
    const struct {
        const char* text;
        const char* sent;   // null: not sent
    } cases[] = {
        {"8000", "8000"}, {"12,400", "12400"}, {"12,400 miles", nullptr}, {"12abc", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The setting goes into the temporary home and is replaced on each case.
        setting::mileage_text.set(c.text);
        const auto fields = upload_form_fields({it, vehicle, templ, description});
        const auto sent = fields.find("title_mileage");
        if (c.sent)
            EXPECT_TRUE(sent != fields.end() && sent->second == c.sent);
        else
            EXPECT_TRUE(sent == fields.end()) << sent->second;
    }
}
