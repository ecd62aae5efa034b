// Placeholders of the listing template and the item's description.
#include "listing/placeholders.h"
#include "support/modelline.h"

#include "core/model.h"
#include "core/part.h"
#include "core/settings.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Each test builds its own env. home is declared first, so it is constructed before vehicle and
// item and destroyed after them. The vehicle gets one line, CBR600RR ABS for 2005 to 2009, which
// $YEARS and $MODEL read below.
struct listing_env {
    testing_support::temp_home home;
    model vehicle;
    part item;

    listing_env()
    {
        vehicle.make = "Honda";
        vehicle.ranges = {model_line("CBR600RR", "ABS", 2005, 2009)};
        item.title = "Front Fender";
    }
    // expand_placeholders edits the wxString in place, so the text goes in and comes back as UTF-8
    // for plain string comparison. range is the chosen model line or nullptr for none, and title
    // is what $TITLE becomes.
    std::string expand(const char* text, const modelrange* range, const char* title = "A Title")
    {
        wxString t = wxString::FromUTF8(text);
        expand_placeholders(t, vehicle, range, item, wxString::FromUTF8(title));
        return t.utf8_string();
    }
};

}

TEST(ExpandPlaceholders, YearsAndYear)
{
    listing_env env;
    // $YEAR comes from the "Year" setting, not from the range. A stored 2007 gives "2007" while
    // $YEARS still spans the line's 2005-2009. A stored 0 makes $YEAR vanish, leaving " and .".
    write_registry_dword("Year", 2007);
    EXPECT_EQ(env.expand("$YEARS and $YEAR", nullptr), "2005-2009 and 2007");
    write_registry_dword("Year", 0);
    EXPECT_EQ(env.expand("$YEARS and $YEAR.", nullptr), "2005-2009 and .");
}

TEST(ExpandPlaceholders, ModelWithAndWithoutAChosenLine)
{
    listing_env env;
    struct row {
        std::vector<modelrange> ranges;
        int chosen;   // -1 none
        const char* expected;
    } rows[] = {
        {{model_line("R", "S", 2005, 2005)}, 0, "R S"},
        {{model_line("R", "--", 2005, 2005)}, 0, "R --"},
        {{model_line("R", "", 2005, 2005)}, 0, "R"},
        {{model_line("A", "--", 2005, 2005), model_line("B", "C", 2006, 2006)}, -1, "A/B C"},
        {{model_line("A", "--", 2005, 2005), model_line("B", "C", 2006, 2006)}, 1, "B C"},
    };
    // With one line, an empty submodel leaves no trailing space and "--" is shown as it is. With
    // two lines and none chosen, the lines are joined by "/" and A's "--" shows as nothing.
    // Choosing index 1 shows B's line alone.
    for (const auto& r : rows) {
        env.vehicle.ranges = r.ranges;
        // The pointer is taken after ranges is reassigned, since the assignment may reallocate the
        // vector and leave an earlier pointer dangling.
        const modelrange* range = r.chosen < 0 ? nullptr : &env.vehicle.ranges[r.chosen];
        EXPECT_EQ(env.expand("$MODEL", range), r.expected);
    }
}

TEST(ExpandPlaceholders, OrderCaseAndWhatIsLeftAlone)
{
    listing_env env;
    // write_registry_string takes the value first and the setting name second; these three
    // settings feed $MYIMAGE, $VIDEO and $MILEAGE.
    write_registry_string("https://pics.example/me.jpg", "My Image");
    write_registry_string("https://video.example/v.mp4", "Video");
    write_registry_string("12,345", "Mileage");
    struct row {
        const char* text;
        const char* title;
        const char* expected;
    } rows[] = {
        // A value put in earlier is searched by the later placeholders.
        {"<h1>$TITLE</h1>", "Fender for $MAKE", "<h1>Fender for Honda</h1>"},
        {"$ITEMTITLE / $TITLE", "T", "Front Fender / T"},
        {"$title $Make", "T", "$title $Make"},
        {"<img src=\"$IMAGE1\">$DESCRIPTION", "T", "<img src=\"$IMAGE1\">$DESCRIPTION"},
        {"$MYIMAGE|$VIDEO|$MILEAGE", "T", "https://pics.example/me.jpg|https://video.example/v.mp4|12,345"},
        {"$MAKE$MAKE <b>&amp;</b>", "T", "HondaHonda <b>&amp;</b>"},
        {"[$STORENAME]", "T", "[]"},
        {"", "T", ""},
    };
    // The rows show that placeholders are case-sensitive and that every occurrence is replaced.
    // $IMAGE1 and $DESCRIPTION are left as they are, and existing markup and entities pass
    // through. $STORENAME becomes empty while no Store reply is stored.
    for (const auto& r : rows)
        EXPECT_EQ(env.expand(r.text, nullptr, r.title), r.expected) << r.text;

    // A mileage kept as a number reads as no text.
    write_registry_dword("Mileage", 1200);
    EXPECT_EQ(env.expand("[$MILEAGE]", nullptr), "[]");
}

TEST(ExpandPlaceholders, StoreName)
{
    listing_env env;
    // The Store setting holds an XML reply. store_name takes the text of Store/Name and decodes
    // its entity, so "&amp;" reads as "&".
    write_registry_string(
        "<?xml version=\"1.0\"?><GetStoreResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\"><Ack>Success</Ack>"
        "<Store><Name>Rider &amp; Parts</Name><URLPath>riderparts</URLPath></Store></GetStoreResponse>",
        "Store");
    EXPECT_EQ(store_name(), "Rider & Parts");
    EXPECT_EQ(env.expand("Visit $STORENAME", nullptr), "Visit Rider & Parts");

    // A reply without a Store element gives an empty name, not an error; only the unclosed reply
    // below throws.
    write_registry_string("<GetStoreResponse><Ack>Success</Ack></GetStoreResponse>", "Store");
    EXPECT_EQ(store_name(), "");

    // A damaged stored reply is an error where the store name is wanted, and
    // nowhere else.
    write_registry_string("<GetStoreResponse><Store>", "Store");
    EXPECT_THROW(store_name(), std::runtime_error);
    EXPECT_THROW(env.expand("$STORENAME", nullptr), std::runtime_error);
    EXPECT_EQ(env.expand("$MAKE", nullptr), "Honda");
}

TEST(ListingTemplateDescription, TemplateFromSettingsOrTitleAndText)
{
    listing_env env;
    write_registry_dword("Year", 2006);
    // While none is chosen: the title and the text, never the welcome page.
    const wxString plain = listing_template_description("words $YEAR", env.vehicle, nullptr, env.item, "T");
    // With no template set, the title goes escaped into h2 and the expanded text goes unescaped
    // into p, joined by a newline. "words $YEAR" with Year 2006 becomes "words 2006".
    EXPECT_EQ(plain.utf8_string(), "<h2>T</h2>\n<p>words 2006</p>");
    // The title is text: its "<" and "&" do not open markup.
    EXPECT_EQ(listing_template_description("Fits <all>", env.vehicle, nullptr, env.item, "Bolts <M8> & nuts")
                  .utf8_string(),
              "<h2>Bolts &lt;M8&gt; &amp; nuts</h2>\n<p>Fits <all></p>");

    // Once set_template stores a template, that template is expanded instead. $DESCRIPTION
    // receives the text with its own placeholders expanded, $MODEL reads the chosen line as
    // "CBR600RR ABS", and $IMAGE1 stays untouched.
    set_template("<h1>$TITLE</h1><p>$DESCRIPTION</p><p>$YEAR $MAKE $MODEL</p><img src=\"$IMAGE1\">");
    const modelrange* range = &env.vehicle.ranges[0];
    EXPECT_EQ(listing_template_description("Scratches on the $MAKE badge.", env.vehicle, range, env.item,
                                           "2006 Honda CBR600RR Front Fender")
                  .utf8_string(),
              "<h1>2006 Honda CBR600RR Front Fender</h1><p>Scratches on the Honda badge.</p>"
              "<p>2006 Honda CBR600RR ABS</p><img src=\"$IMAGE1\">");
}
