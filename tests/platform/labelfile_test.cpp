// The label layer: layouts read from our XML format, objects filled, the
// label drawn to PDF and PNG and read back (texts, barcodes, pictures).
#include "platform/barcode.h"
#include "platform/labelfile.h"
#include "platform/labelrender.h"
#include "support/labelscan.h"
#include "support/tempsettings.h"

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

using testing_support::grey_from_pdf;
using testing_support::grey_from_png;
using testing_support::scan_codes;

// Lengths are in millimetres. The layout holds two objects named ITEM_NUMBER (a barcode and a
// text), names that differ only by case, an unnamed text, a price prefix, a wrapped bold title and
// a centred text.
const char* const layout = R"(<?xml version="1.0"?>
<label width="102" height="59" media="w167h288">
  <graphic name="GRAPHIC" x="3" y="3" width="30" height="30"/>
  <text name="TITLE" x="36" y="3" width="63" height="11" size="11" bold="true" wrap="true">Title here</text>
  <text name="title" x="36" y="15" width="63" height="5" size="8">lower case</text>
  <text name="PRICE" x="36" y="21" width="63" height="11" size="22" prefix="$"/>
  <text x="3" y="37" width="28" height="5" size="8">STOCK</text>
  <barcode name="ITEM_NUMBER" x="33" y="36" width="66" height="15"/>
  <text name="ITEM_NUMBER" x="33" y="52" width="66" height="5" size="8" align="centre"/>
</label>)";

// A PNG file of a black square.
std::string black_png(int side)
{
    // An RGB24 surface is painted black and its PNG bytes are gathered through the stream callback
    // into out.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string out;
    cairo_surface_write_to_png_stream(
        s,
        [](void* c, const unsigned char* d, unsigned n) {
            // The callback always reports success, since appending to a string cannot fail short.
            static_cast<std::string*>(c)->append(reinterpret_cast<const char*>(d), n);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
}

TEST(LabelFile, NamesComeBackInFileOrderAsSpelt)
{
    const label::document d = label::document::parse(layout, "test.label");
    // The unnamed text is absent, the duplicate name appears twice, and the order follows the
    // file.
    EXPECT_EQ(d.object_names(), (std::vector<std::string>{"GRAPHIC", "TITLE", "title", "PRICE", "ITEM_NUMBER",
                                                          "ITEM_NUMBER"}));
    EXPECT_DOUBLE_EQ(d.width(), 102);
    EXPECT_DOUBLE_EQ(d.height(), 59);
    EXPECT_EQ(d.media(), "w167h288");
}

TEST(LabelFile, SettingFillsEveryObjectOfThatExactName)
{
    label::document d = label::document::parse(layout, "test.label");
    d.set_text("ITEM_NUMBER", "110123456789");
    d.set_text("TITLE", "Front Brake Caliper");
    int filled = 0;
    for (const label::object& o : d.objects()) {
        if (o.name == "ITEM_NUMBER") {
            EXPECT_EQ(o.text, "110123456789");
            ++filled;
        }
        if (o.name == "title") {
            // set_text("TITLE") leaves the object named "title" alone, so name matching is exact
            // and case-sensitive.
            EXPECT_EQ(o.text, "lower case");   // case matters
        }
    }
    // A single set_text fills both ITEM_NUMBER objects.
    EXPECT_EQ(filled, 2);
}

TEST(LabelFile, UnknownNamesAndBadFilesFailWithADescription)
{
    label::document d = label::document::parse(layout, "test.label");
    // An unknown name throws, and so does a picture set on a text object.
    EXPECT_THROW(d.set_text("LOCATION", "#B_1"), label::error);
    EXPECT_THROW(d.set_picture("TITLE", black_png(4)), label::error);   // not a graphic

    struct bad_case {
        const char* xml;
        const char* words;
    } cases[] = {
        {"<label width='10' height='10'><text name='A'", "is not a label layout"},
        {"<page width='10' height='10'/>", "no <label> element"},
        {"<label width='10'/>", "no page size"},
        {"<label width='10' height='1,5'/>", "is not a length"},
        {"<label width='10' height='10'><circle/></label>", "unknown object"},
        {"<label width='10' height='10'><barcode type='ean13'/></label>", "unknown barcode type"},
    };
    for (const bad_case& c : cases) {
        try {
            // Each malformed layout must throw label::error. Only a fragment of the description is
            // checked, plus a non-empty caption; "1,5" shows that a comma is not accepted as a
            // decimal point.
            label::document::parse(c.xml, "bad.label");
            ADD_FAILURE() << c.xml;
        } catch (const label::error& e) {
            EXPECT_NE(e.description().find(c.words), std::string::npos) << e.description();
            EXPECT_FALSE(e.caption().empty());
        }
    }
    try {
        label::document::open("/nonexistent/custom.label");
        ADD_FAILURE();
    } catch (const label::error& e) {
        // A file that cannot be opened is reported with its path in the description.
        EXPECT_NE(e.description().find("/nonexistent/custom.label"), std::string::npos);
    }
}

TEST(LabelRender, PdfCarriesTheTextsAndADecodableBarcodeOnTheLabelsPage)
{
    label::document d = label::document::parse(layout, "test.label");
    d.set_text("ITEM_NUMBER", "110123456789");
    d.set_text("TITLE", "Front Brake Caliper");
    d.set_text("PRICE", "45.00");
    const std::string pdf = label::render_pdf(d);
    ASSERT_EQ(pdf.compare(0, 5, "%PDF-"), 0);

    double w = 0, h = 0;
    testing_support::pdf_page_size(pdf, w, h);
    // Page size in points is millimetres times 72 / 25.4; for example, 102 mm gives about 289.1
    // pt.
    EXPECT_NEAR(w, 102 * 72 / 25.4, 0.5);
    EXPECT_NEAR(h, 59 * 72 / 25.4, 0.5);

    const std::string text = testing_support::pdf_text(pdf);
    // "$45.00" shows the prefix attribute put in front of the set text. "STOCK" is the unnamed
    // fixed text.
    for (const char* expected : {"Front Brake Caliper", "$45.00", "STOCK", "110123456789", "lower case"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;

    const auto codes = scan_codes(grey_from_pdf(pdf, 300));
    ASSERT_EQ(codes.size(), 1u);
    // No type attribute is given, so the barcode is drawn as Code 128.
    EXPECT_EQ(codes[0].type, "CODE-128");
    EXPECT_EQ(codes[0].data, "110123456789");
}

TEST(LabelRender, PngKeepsEachObjectInsideItsBox)
{
    label::document d = label::document::parse(
        R"(<label width="60" height="30">
             <text name="A" x="5" y="5" width="50" height="8" size="40" bold="true">A text far too long for its box at forty points</text>
             <text name="EMPTY" x="5" y="20" width="50" height="8"/>
           </label>)",
        "t");
    const auto g = grey_from_png(label::render_png(d, 300));
    // A 60 mm width at 300 dpi is 60 / 25.4 × 300 ≈ 708.66 pixels, rounded to 709.
    EXPECT_EQ(g.width, int(std::lround(60 / 25.4 * 300)));
    // The box spans 5 to 13 mm vertically. The bands from 0 to 4.5 mm and from 13.5 to 30 mm must
    // be blank, so the oversized text is shrunk to fit rather than drawn past its box.
    EXPECT_GT(g.dark_share_mm(300, 5, 5, 50, 8), 0.02);         // shrunk to fit, drawn
    EXPECT_EQ(g.dark_share_mm(300, 0, 0, 60, 4.5), 0.0);        // nothing above the box
    EXPECT_EQ(g.dark_share_mm(300, 0, 13.5, 60, 16.5), 0.0);    // nor below, and the empty text draws nothing
}

TEST(LabelRender, BarcodesDecodeBackFromThePicture)
{
    struct code_case {
        const char* type;
        const char* data;
        const char* zbar_name;
    } cases[] = {
        {"code128", "#B_123", "CODE-128"},
        {"code128", "#A,B", "CODE-128"},
        {"code128", "110123456789", "CODE-128"},
        {"qr", "110123456789", "QR-Code"},
    };
    for (const code_case& c : cases) {
        // The data cases include "#", "_" and "," to exercise the encoders' character handling.
        label::document d = label::document::parse(
            std::string("<label width='89' height='28'><barcode name='CODE' x='3' y='3' width='83' height='22' type='") +
                c.type + "'/></label>",
            "t");
        d.set_text("CODE", c.data);
        const auto codes = scan_codes(grey_from_png(label::render_png(d, 300)));
        ASSERT_EQ(codes.size(), 1u) << c.data;
        EXPECT_EQ(codes[0].type, c.zbar_name);
        EXPECT_EQ(codes[0].data, c.data);
    }
}

TEST(LabelRender, AnEmptyBarcodeDrawsNothingAndBadDataFails)
{
    label::document d =
        label::document::parse("<label width='50' height='20'><barcode name='C' x='2' y='2' width='46' height='16'/></label>", "t");
    // With no text set, the barcode leaves the whole picture white.
    EXPECT_EQ(grey_from_png(label::render_png(d, 150)).dark_share(0, 0, 10000, 10000), 0.0);
    // Encoding throws on empty data and on characters the symbology cannot carry.
    EXPECT_THROW(label::encode_barcode("code128", ""), label::error);
    EXPECT_THROW(label::encode_barcode("code128", "\xe2\x82\xac"), label::error);   // the euro sign is not in Code 128
}

TEST(LabelRender, APictureFillsItsBoxAndABadOneLeavesItBlank)
{
    const char* xml = "<label width='40' height='40'><graphic name='GRAPHIC' x='10' y='10' width='20' height='20'/></label>";
    label::document good = label::document::parse(xml, "t");
    good.set_picture("GRAPHIC", black_png(64));
    const auto drawn = grey_from_png(label::render_png(good, 150));
    // The picture box runs from 10 to 30 mm, and the check covers the 18 mm square a millimetre
    // inside each edge. The strip above the box must stay blank.
    EXPECT_GT(drawn.dark_share_mm(150, 11, 11, 18, 18), 0.95);
    EXPECT_EQ(drawn.dark_share_mm(150, 0, 0, 40, 9), 0.0);

    // Empty bytes, non-image text and a PNG cut to 40 bytes must each render blank, and none of
    // them may make PDF output throw.
    for (const std::string& bytes : {std::string(), std::string("not a picture"), black_png(64).substr(0, 40)}) {
        label::document bad = label::document::parse(xml, "t");
        bad.set_picture("GRAPHIC", bytes);
        EXPECT_EQ(grey_from_png(label::render_png(bad, 150)).dark_share(0, 0, 10000, 10000), 0.0);
        EXPECT_NO_THROW(label::render_pdf(bad));
    }
}

TEST(LabelRender, TheFilesOwnPictureStaysUntilSet)
{
    const std::string png = black_png(8);
    // The picture is embedded in the layout as base64 text inside the graphic element, and it is
    // drawn without any set_picture call.
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size());
    const std::string base64 = encoded;
    g_free(encoded);
    const label::document d = label::document::parse(
        "<label width='40' height='40'><graphic name='GRAPHIC' x='10' y='10' width='20' height='20'>" + base64 +
            "</graphic></label>",
        "t");
    EXPECT_GT(grey_from_png(label::render_png(d, 150)).dark_share_mm(150, 11, 11, 18, 18), 0.95);
}

TEST(LabelLayouts, EveryShippedLayoutOpensAndRenders)
{
    for (const char* name : {"template0", "template1", "template2", "template3", "location"}) {
        // The shipped layouts are read from the labels directory given to the build. Each must
        // have objects and a media value, and must render to PDF.
        const label::document d = label::document::open(std::string(PARTWRIGHT_LABELS_DIR) + "/" + name + ".label");
        EXPECT_FALSE(d.object_names().empty()) << name;
        EXPECT_FALSE(d.media().empty()) << name;
        EXPECT_NO_THROW(label::render_pdf(d)) << name;
    }
}

}
