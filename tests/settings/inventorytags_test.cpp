// Inventory tags: what each option prints, what goes on each layout, the
// printer alert, the listing page, pictures, and tags of items read from eBay.
#include "core/settings.h"
#include "platform/labelrender.h"
#include "settings/inventorytags.h"
#include "support/labelscan.h"
#include "support/loopback.h"

#include "labelenv.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <map>

namespace {

using label_test::label_env;

// The item's listing address, used as the tag's url by default; tests that open the listing page
// expect exactly this string in the recorded list of opened pages.
const char* const item_url = "https://www.ebay.com/itm/110123456789";

// Fills every tag field with fixed values and prints it through print_inventory_tag, so each test
// only varies the registry options, the picture or the url; later tests look for these exact
// values on printed labels.
void print_tag(const wxImage* picture = nullptr, const wxString& url = item_url)
{
    inventory_tag tag;
    tag.item = "110123456789";
    tag.title = "Front Brake Caliper";
    tag.url = url;
    tag.label = "SKU-77";
    tag.stock_number = "1042";
    tag.mpn = "45100-ME1-013";
    tag.price = "45.00";
    tag.brand = "Nissin";
    tag.make = "Sportbike";
    tag.model = "600 RR";
    tag.year = "2006";
    tag.batch_name = "Batch 9";
    tag.stock_location = "#B_123";
    tag.mileage = "12000";
    tag.part_type = "Brake Caliper";
    // With no picture argument the tag's picture stays default-constructed, which the
    // custom-layout test shows leaves the layout file's own GRAPHIC untouched.
    if (picture)
        tag.picture = *picture;
    print_inventory_tag(tag);
}

// Which layout a printed label came from, by its object names.
std::string layout_of(const label::document& d, const std::string& folder)
{
    // Each shipped layout is reopened from the test's program folder and compared by its list of
    // object names alone; a layout that cannot be opened, such as custom.label when the test wrote
    // none, throws label::error and is skipped, and "?" comes back when nothing matches.
    for (const char* name : {"custom", "template0", "template1", "template2", "template3"}) {
        try {
            if (label::document::open(folder + "/" + name + ".label").object_names() == d.object_names())
                return name;
        } catch (const label::error&) {
        }
    }
    return "?";
}

// Maps each recorded job, in print order, to its layout name, so a test checks both which layouts
// printed and in what order.
std::vector<std::string> layouts(const label_env& env)
{
    std::vector<std::string> out;
    for (const auto& job : env.printing->jobs)
        out.push_back(layout_of(job.label, env.folder));
    return out;
}

// A custom layout with its own GRAPHIC picture, a TITLE text to fill, a lowercase title holding
// fixed text and a NOTES text that matches no tag field, so the exact-name test can see that only
// TITLE changes.
const char* const custom_layout = R"(<label width="102" height="59">
  <graphic name="GRAPHIC" x="3" y="3" width="30" height="30">iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNgAAAAAgABSK+kcQAAAABJRU5ErkJggg==</graphic>
  <text name="TITLE" x="36" y="3" width="63" height="11"/>
  <text name="title" x="36" y="15" width="63" height="5">from the file</text>
  <text name="NOTES" x="36" y="21" width="63" height="5">kept</text>
</label>)";

class InventoryTags : public ::testing::Test {
protected:
    // Image handlers are registered once per suite, and only if no JPEG handler exists yet, so the
    // picture tests can read and write images.
    static void SetUpTestSuite()
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
            wxInitAllImageHandlers();
    }
    // A fresh environment per test, whose destructor restores the printing factory, the prompts
    // and the program folder.
    label_env env;
};

TEST_F(InventoryTags, EachOptionOpensAndPrintsWhatItSays)
{
    // One row per value of "Inventory Options": whether a custom layout file exists, whether the
    // listing page opens, which layouts print in order, and how many messages appear.
    struct option_case {
        int options;
        bool custom_file;
        bool opens_page;
        std::vector<std::string> printed;
        size_t messages;
    } cases[] = {
        {0, false, false, {}, 0},
        {1, false, true, {}, 0},
        {5, false, true, {"template0"}, 0},
        {0x3c, false, false, {"template0", "template1", "template2", "template3"}, 0},
        {0x44, false, false, {"template0"}, 0},                      // bits above 5 are ignored
        {0x40, false, false, {}, 0},
        {6, true, false, {"custom", "template0"}, 0},                // the custom tag first
        {6, false, false, {}, 1},                                    // no custom layout: an error, and style A not either
    };
    // The rows read as bit 0 opening the page, bit 1 the custom layout and bits 2 to 5 the four
    // shipped layouts; 6 sets bits 1 and 2, giving custom then template0, and 0x44 keeps only bit
    // 2 because bit 6 selects nothing.
    for (const option_case& c : cases) {
        // Each row builds its own environment, so jobs, prompts and connection counts never carry
        // over between rows.
        label_env e;
        if (c.custom_file)
            testing_support::write_file(e.folder + "/custom.label", custom_layout);
        write_registry_dword("Inventory Options", c.options);
        print_tag();
        SCOPED_TRACE(c.options);
        EXPECT_EQ(e.prompts->opened, c.opens_page ? std::vector<std::string>{item_url} : std::vector<std::string>{});
        EXPECT_EQ(layouts(e), c.printed);
        EXPECT_EQ(e.prompts->messages.size(), c.messages);
        // For 0x44, shifting right gives 0x22 and masking with 0x1f leaves 2, so one connection;
        // for 0x40 the same steps give 0x20 then 0. Row 6 without a custom file still connects
        // once, so the printing system is opened before the layout error.
        EXPECT_EQ(e.printing->connections, (c.options >> 1) & 0x1f ? 1 : 0);   // no printing system for 0 and 1
        for (const auto& job : e.printing->jobs)
            EXPECT_EQ(job.printer, "LabelWriter");                       // the label printer, not the default one
    }
}

// With nothing written to the registry the tag behaves as option 5 does: the listing page opens
// once and only template0 prints.
TEST_F(InventoryTags, TheDefaultIsThePageAndStyleA)
{
    print_tag();
    EXPECT_EQ(env.prompts->opened.size(), 1u);
    EXPECT_EQ(layouts(env), std::vector<std::string>{"template0"});
}

// Option 6 without custom.label: the single message names the full path that was tried, under the
// caption "Label file error".
TEST_F(InventoryTags, AMissingCustomLayoutIsReportedWithItsPath)
{
    write_registry_dword("Inventory Options", 6);
    print_tag();
    ASSERT_EQ(env.prompts->messages.size(), 1u);
    EXPECT_NE(env.prompts->messages[0].first.find(env.folder + "/custom.label"), std::string::npos);
    EXPECT_EQ(env.prompts->messages[0].second, "Label file error");
}

TEST_F(InventoryTags, WithoutLabelPrintersNothingPrintsAndOneMessageSaysSo)
{
    // Only a non-label default printer is left, so choose_label_printers finds nothing.
    env.printing->destinations = {{"Office", "HP LaserJet", "", true}};
    // Option 5 selects one layout and 0x3d four, yet each gives exactly one "No label printers
    // found." message while bit 0 still opens the page; the logs are cleared so each pass is
    // checked on its own.
    for (int options : {5, 0x3d}) {
        env.prompts->messages.clear();
        env.prompts->opened.clear();
        write_registry_dword("Inventory Options", options);
        print_tag();
        EXPECT_EQ(env.prompts->opened, std::vector<std::string>{item_url});
        EXPECT_EQ(env.message_texts(), std::vector<std::string>{"No label printers found."});
        EXPECT_EQ(env.prompts->messages[0].second, "Message");
    }
    EXPECT_TRUE(env.printing->jobs.empty());
}

TEST_F(InventoryTags, EveryLayoutShowsItsValuesOnThePrintedLabel)
{
    // 0x3c prints the four shipped layouts in order template0 to template3, so expected[i] lines
    // up with jobs[i].
    write_registry_dword("Inventory Options", 0x3c);
    print_tag();
    ASSERT_EQ(env.printing->jobs.size(), 4u);
    // Per layout, texts that must appear in the rendered PDF and the kind of code a scan must
    // find, empty for a layout with none; the price appears with a dollar sign added to "45.00".
    struct expectation {
        std::vector<std::string> texts;
        std::string code_type;
    } expected[] = {
        {{"Front Brake Caliper", "2006", "Sportbike", "600 RR", "$45.00", "STOCK", "1042", "110123456789"}, "CODE-128"},
        {{"STOCK NUMBER", "1042", "Front Brake Caliper", "#B_123"}, ""},
        {{"ITEM", "110123456789", "STOCK", "1042", "LOCATION", "#B_123"}, "QR-Code"},
        {{"Front Brake Caliper", "MAKE", "Sportbike", "MODEL", "600 RR", "YEAR", "2006", "MPN", "45100-ME1-013", "$45.00"},
         ""},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::string pdf = label::render_pdf(env.printing->jobs[i].label);
        const std::string text = testing_support::pdf_text(pdf);
        for (const std::string& t : expected[i].texts)
            EXPECT_NE(text.find(t), std::string::npos) << t << " not in " << text;
        // The PDF is rasterised at 300 dpi and scanned; a layout with a code must carry exactly
        // one, encoding the item number.
        const auto codes = testing_support::scan_codes(testing_support::grey_from_pdf(pdf, 300));
        if (expected[i].code_type.empty()) {
            EXPECT_TRUE(codes.empty());
        } else {
            ASSERT_EQ(codes.size(), 1u);
            EXPECT_EQ(codes[0].type, expected[i].code_type);
            EXPECT_EQ(codes[0].data, "110123456789");
        }
    }
}

TEST_F(InventoryTags, OnlyExactNamesAreFilledAndTheFilesPictureStaysWithoutOne)
{
    testing_support::write_file(env.folder + "/custom.label", custom_layout);
    write_registry_dword("Inventory Options", 2);
    // The GRAPHIC's picture as read straight from the file, to compare with what the first print
    // keeps.
    const std::string own_picture = label::document::open(env.folder + "/custom.label").objects()[0].picture;
    ASSERT_FALSE(own_picture.empty());

    // Three prints with option 2: no picture, an empty wxImage and a 40x20 red image, recorded as
    // jobs 0, 1 and 2 in that order.
    print_tag();
    wxImage gone;   // a picture whose file failed to load
    print_tag(&gone);
    wxImage red(40, 20);
    red.SetRGB(wxRect(0, 0, 40, 20), 255, 0, 0);
    print_tag(&red);

    ASSERT_EQ(env.printing->jobs.size(), 3u);
    for (const auto& job : env.printing->jobs) {
        // Only the exact name TITLE is filled; "title" differs by case and NOTES matches no field,
        // so both keep the file's text.
        EXPECT_EQ(label_env::text_of(job.label, "TITLE"), "Front Brake Caliper");
        EXPECT_EQ(label_env::text_of(job.label, "title"), "from the file");
        EXPECT_EQ(label_env::text_of(job.label, "NOTES"), "kept");
    }
    EXPECT_EQ(env.printing->jobs[0].label.objects()[0].picture, own_picture);
    // Job 1 came from the empty wxImage: the picture data is cleared rather than the file's one
    // kept.
    EXPECT_TRUE(env.printing->jobs[1].label.objects()[0].picture.empty());   // blank, never a broken picture
    const auto blank = testing_support::grey_from_png(label::render_png(env.printing->jobs[1].label, 150));
    // The box at 3,3 of 30 by 30 is the GRAPHIC's place in custom_layout; rendered at 150 dpi it
    // must hold no dark pixels.
    EXPECT_EQ(blank.dark_share_mm(150, 3, 3, 30, 30), 0.0);
    const std::string set = env.printing->jobs[2].label.objects()[0].picture;
    // A PNG file starts with one byte followed by the letters "PNG", so characters 1 to 3 show the
    // red image was stored as PNG.
    EXPECT_EQ(set.compare(1, 3, "PNG"), 0);
}

// Each value of the tag fills the layout's text of its own name.
TEST_F(InventoryTags, EachValueFillsTheTextOfItsName)
{
    const std::pair<const char*, const char*> named[] = {
        {"ITEM_NUMBER", "110123456789"}, {"TITLE", "Front Brake Caliper"}, {"CUSTOM_LABEL", "SKU-77"},
        {"STOCK_NUMBER", "1042"},        {"MPN", "45100-ME1-013"},         {"PRICE", "45.00"},
        {"BRAND", "Nissin"},             {"MAKE", "Sportbike"},            {"MODEL", "600 RR"},
        {"YEAR", "2006"},                {"BATCH_NAME", "Batch 9"},        {"STOCK_LOCATION", "#B_123"},
        {"MILEAGE", "12000"},            {"PART_TYPE", "Brake Caliper"},
    };
    // One text object per tag field, named as the code fills them and stacked 4 apart from y 4, so
    // every name is checked in one print.
    std::string layout = "<label width=\"102\" height=\"59\">\n";
    int y = 1;
    for (const auto& [name, value] : named)
        layout += "  <text name=\"" + std::string(name) + "\" x=\"1\" y=\"" + std::to_string(y++ * 4) +
                  "\" width=\"90\" height=\"4\"/>\n";
    layout += "</label>";
    testing_support::write_file(env.folder + "/custom.label", layout);
    write_registry_dword("Inventory Options", 2);
    print_tag();
    ASSERT_EQ(env.printing->jobs.size(), 1u);
    // Each value lands unchanged in the text of its own name; PRICE here is the bare "45.00",
    // without the dollar sign the shipped layout shows.
    for (const auto& [name, value] : named)
        EXPECT_EQ(label_env::text_of(env.printing->jobs[0].label, name), value) << name;
}

TEST_F(InventoryTags, AFullSizePhotoIsScaledBeforeItGoesOnALabel)
{
    struct size_case {
        int width, height, png_width, png_height;
    } cases[] = {{4000, 3000, 1200, 900}, {1500, 3000, 600, 1200}, {640, 480, 640, 480}};
    for (const size_case& c : cases) {
        const std::string png = label_picture_png(wxImage(c.width, c.height));
        // The PNG bytes are decoded back through wx to read the real pixel size.
        wxMemoryInputStream in(png.data(), png.size());
        wxImage back(in, wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(back.IsOk());
        EXPECT_EQ(back.GetWidth(), c.png_width);
        EXPECT_EQ(back.GetHeight(), c.png_height);
    }
    // An image that is not valid gives an empty string rather than PNG data.
    EXPECT_TRUE(label_picture_png(wxImage()).empty());
}

TEST_F(InventoryTags, OnlyWebAddressesOpen)
{
    write_registry_dword("Inventory Options", 1);
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "", "https://", "ftp://example.com/x"})
        print_tag(nullptr, url);
    EXPECT_TRUE(env.prompts->opened.empty());
    // The scheme check ignores case, and the address opens exactly as given.
    print_tag(nullptr, "HTTP://www.ebay.com/itm/1");
    EXPECT_EQ(env.prompts->opened, std::vector<std::string>{"HTTP://www.ebay.com/itm/1"});
}

TEST_F(InventoryTags, WithoutPrintingSystemTheAlertShowsUntilSilenced)
{
    // The factory now throws label::unavailable, which tag printing turns into the printer alert
    // rather than a message.
    env.printing->reachable = false;
    print_tag();
    ASSERT_EQ(env.prompts->alerts.size(), 1u);
    EXPECT_TRUE(env.prompts->alerts[0].second);   // with "Do not show again"
    const std::string& text = env.prompts->alerts[0].first;
    // In this system's words: the printing system is not running or not
    // installed, and how to install and start it.
    for (const char* words : {"no label was printed", "CUPS is not running or not installed", "apt install cups",
                              "systemctl enable --now cups", "printer-driver-dymo", "print the tag again"})
        EXPECT_NE(text.find(words), std::string::npos) << words;
    for (const char* words : {"Unplug", "Uninstall", "dymo software", "call"})
        EXPECT_EQ(text.find(words), std::string::npos) << words;
    EXPECT_EQ(read_registry_dword("Printer Alert", 1), 1);   // "OK" leaves it

    // The fake alert now returns true, which writes 0 to "Printer Alert"; the third print then
    // shows no alert.
    env.prompts->choose_do_not_show = true;
    print_tag();
    EXPECT_EQ(read_registry_dword("Printer Alert", 1), 0);
    print_tag();
    EXPECT_EQ(env.prompts->alerts.size(), 2u);   // silent from then on
    // An unreachable printing system leaves no job and no ordinary message across all three
    // prints.
    EXPECT_TRUE(env.printing->jobs.empty());
    EXPECT_TRUE(env.prompts->messages.empty());
}

TEST_F(InventoryTags, AnUnreachableCupsSchedulerBringsTheAlert)
{
    // An empty factory brings back the real client; pointing it at a loopback port with no
    // listener makes connecting fail as with a stopped scheduler.
    label::set_printing_system_factory({});   // the real CUPS client, at a port where nothing listens
    cupsSetServer(("127.0.0.1:" + std::to_string(testing_support::unused_port())).c_str());
    print_tag();
    // cupsSetServer(nullptr) restores the default server for the tests that follow.
    cupsSetServer(nullptr);
    EXPECT_EQ(env.prompts->alerts.size(), 1u);
    EXPECT_TRUE(env.prompts->messages.empty());
}

// print_item_tag against a loopback eBay (Trading GetItem) that also serves
// the pictures.
class ItemTags : public InventoryTags {
protected:
    void SetUp() override
    {
        // The item number is cut from between <ItemID> and </ItemID>, 8 being the opening tag's
        // length; a body without the tag, or an unlisted number, gets an Ack of Failure with a
        // LongMessage.
        ebay.http().Post("/ws/api.dll", [this](const httplib::Request& req, httplib::Response& res) {
            const size_t open = req.body.find("<ItemID>"), close = req.body.find("</ItemID>");
            const std::string id = open == std::string::npos ? "" : req.body.substr(open + 8, close - open - 8);
            const auto listed = items.find(id);
            if (listed == items.end()) {
                res.set_content("<GetItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Failure</Ack><Errors>"
                                "<LongMessage>Item not found.</LongMessage></Errors></GetItemResponse>",
                                "text/xml");
                return;
            }
            // PictureDetails is added only for a non-empty address, so an item can be listed
            // without pictures.
            const std::string picture =
                listed->second.empty() ? "" : "<PictureDetails><PictureURL>" + listed->second + "</PictureURL></PictureDetails>";
            res.set_content("<GetItemResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Success</Ack><Item><ItemID>" + id +
                                "</ItemID><Title>Front Brake Caliper</Title><SKU>SKU-77</SKU><ListingDetails><ViewItemURL>"
                                "https://www.ebay.com/itm/" + id + "</ViewItemURL></ListingDetails><SellingStatus>"
                                "<ListingStatus>Active</ListingStatus></SellingStatus>" + picture + "</Item></GetItemResponse>",
                            "text/xml");
        });
        // Serves /pic/<word>.png, logging each path with "?query" appended when parameters came
        // with it; "good" returns a real PNG and any other name returns text that is no picture.
        ebay.http().Get(R"(/pic/(\w+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
            paths.push_back(req.path + (req.params.empty() ? "" : "?query"));
            if (req.matches[1] == "good")
                res.set_content(red_png(), "image/png");
            else
                res.set_content("this is no picture", "image/png");
        });
        ebay.start();
        // The eBay address setting points at the loopback server, with a token that expires an
        // hour after settings_now(), so it is still in date.
        write_registry_string(wxString::FromUTF8(ebay.base_url()), "eBay URL");
        set_ebay_access_token("v^1.1#test-token");
        write_registry_dword("eBay Access Token Expires At", int(settings_now() + 3600));
    }
    static std::string red_png()
    {
        wxImage red(30, 30);
        red.SetRGB(wxRect(0, 0, 30, 30), 255, 0, 0);
        return label_picture_png(red);
    }
    // An empty address lists the item without pictures.
    void list_item(const std::string& id, const std::string& picture) { items[id] = picture; }
    testing_support::loopback_server ebay;
    std::map<std::string, std::string> items;   // item number -> first picture's address
    std::vector<std::string> paths;
};

TEST_F(ItemTags, TheItemFromEbayGoesOnTheTagWithItsFirstPicture)
{
    // The picture address carries a query and a fragment; the handler's path log shows which parts
    // reached the server.
    list_item("110123456789", ebay.base_url() + "/pic/good.png?set_id=2#x");
    print_item_tag("110123456789");
    EXPECT_TRUE(env.prompts->messages.empty()) << env.prompts->messages[0].first;
    EXPECT_EQ(paths, std::vector<std::string>{"/pic/good.png"});   // query and fragment dropped
    ASSERT_EQ(env.printing->jobs.size(), 1u);
    const label::document& tag = env.printing->jobs[0].label;
    EXPECT_EQ(label_env::text_of(tag, "ITEM_NUMBER"), "110123456789");
    // STOCK_NUMBER comes from the item number's last four digits: 110123456789 gives 6789.
    EXPECT_EQ(label_env::text_of(tag, "STOCK_NUMBER"), "6789");
    EXPECT_EQ(label_env::text_of(tag, "TITLE"), "Front Brake Caliper");
    // This GetItem reply has no price or vehicle details, so those texts are empty; text_of
    // returns "(no such object)" for a missing name, so "" also shows the object exists.
    EXPECT_EQ(label_env::text_of(tag, "PRICE"), "");
    EXPECT_EQ(label_env::text_of(tag, "MAKE"), "");
    const auto drawn = testing_support::grey_from_png(label::render_png(tag, 150));
    EXPECT_GT(drawn.dark_share_mm(150, 4, 4, 28, 28), 0.2);   // the picture (red reads dark)
    // The page opened is the ViewItemURL from the reply.
    EXPECT_EQ(env.prompts->opened, std::vector<std::string>{"https://www.ebay.com/itm/110123456789"});
}

TEST_F(ItemTags, APictureThatIsNoneOrNotWebIsReportedAndTheTagPrintsWithout)
{
    // A reachable address serving no picture and a file address both report the failed download
    // with that address and still print one tag with an empty picture.
    for (const std::string& address : {ebay.base_url() + "/pic/bad.png", std::string("file:///etc/passwd")}) {
        env.prompts->messages.clear();
        env.printing->jobs.clear();
        list_item("110123456789", address);
        print_item_tag("110123456789");
        EXPECT_EQ(env.message_texts(), std::vector<std::string>{"Failed to download image from " + address});
        ASSERT_EQ(env.printing->jobs.size(), 1u);
        EXPECT_TRUE(env.printing->jobs[0].label.objects()[0].picture.empty());
    }
    // The file address never reaches the picture server; only bad.png was requested, once.
    EXPECT_EQ(paths, std::vector<std::string>{"/pic/bad.png"});
}

TEST_F(ItemTags, AnItemWithoutPicturesPrintsWithTheLayoutsOwn)
{
    // Item 220000001234 gives stock number 1234 and, with no picture listed, no message.
    list_item("220000001234", "");
    print_item_tag("220000001234");
    EXPECT_TRUE(env.prompts->messages.empty());
    ASSERT_EQ(env.printing->jobs.size(), 1u);
    EXPECT_EQ(label_env::text_of(env.printing->jobs[0].label, "STOCK_NUMBER"), "1234");
}

TEST_F(ItemTags, FailuresShowFailedToFetchItemAndPrintNothing)
{
    // Two listed items whose picture hosts cannot be reached: an unused loopback port, and 99999,
    // above the highest TCP port 65535.
    list_item("110123456789", "http://127.0.0.1:" + std::to_string(testing_support::unused_port()) + "/pic/good.png");
    list_item("110123450000", "http://127.0.0.1:99999/pic/good.png");
    // "123" and "999999999999" are unlisted and get an Ack of Failure; the other two are listed,
    // but their pictures cannot be reached, and all four must end the same way.
    for (const char* number : {"123", "999999999999", "110123456789", "110123450000"}) {
        env.prompts->messages.clear();
        print_item_tag(number);
        ASSERT_EQ(env.prompts->messages.size(), 1u) << number;
        // The message starts with "Failed to fetch item:" and carries some detail after it.
        EXPECT_EQ(env.prompts->messages[0].first.rfind("Failed to fetch item:", 0), 0u) << env.prompts->messages[0].first;
        EXPECT_GT(env.prompts->messages[0].first.size(), std::string("Failed to fetch item:").size());
        // In the seller's words: the transport's own stay out.
        for (const char* words : {"HttpSendRequest", "Couldn't", "Failed to connect", "Port number"})
            EXPECT_EQ(env.prompts->messages[0].first.find(words), std::string::npos) << env.prompts->messages[0].first;
        EXPECT_EQ(env.prompts->messages[0].second, "Partwright");
    }
    EXPECT_TRUE(env.printing->jobs.empty());
    // No tag prints and no printing system is opened, so the item is fetched before any connection
    // is made.
    EXPECT_EQ(env.printing->connections, 0);
}

}
