/*
 * Tests the template chooser's helpers. gallery_page swaps picture addresses in a page for
 * whatever a callback makes of a resource number. template_for_title reads, from a folder, the
 * template file that a clicked title names.
 */
#include "core/resources.h"
#include "editors/templatechoice.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

TEST(TemplateChoice, GalleryPicturesTravelInsideThePage)
{
    const std::string page = "<img src=\"/templates.png\"><img src=\"/logo.png\"><img src=\"/logo.png\">"
                             "<img src=\"/other.png\"> /templates.png";
    // Every occurrence is replaced, even outside an src attribute, and the unlisted /other.png is
    // left as it is.
    const std::string out = gallery_page(page, [](int png) { return "pic:" + std::to_string(png); });
    EXPECT_EQ(out, "<img src=\"pic:111\"><img src=\"pic:110\"><img src=\"pic:110\"><img src=\"/other.png\"> pic:111");

    // The real page names only pictures that it then carries as data.
    const std::string real = gallery_page(load_resource("HTML", 107), png_data_address);
    EXPECT_EQ(real.find("src=\"/"), std::string::npos);
    EXPECT_NE(real.find("data:image/png;base64,iVBORw0KGgo"), std::string::npos);
}

TEST(TemplateChoice, ATitleClickReadsItsTemplate)
{
    testing_support::temp_home home;
    const std::string folder = home.path() + "/templates";
    testing_support::write_file(folder + "/black_diamond.html", "<p>diamond</p>\r\n");
    testing_support::write_file(folder + "/white_checker.html", "<p>\xe9</p>");

    // CRLF line ends come back as LF, and the lone byte 0xE9 comes back as its two-byte UTF-8
    // form.
    EXPECT_EQ(template_for_title("10,370", folder), std::optional<std::string>("<p>diamond</p>\n"));
    EXPECT_EQ(template_for_title("510,290", folder), std::optional<std::string>("<p>\xc3\xa9</p>"));
    // A template that cannot be read, or is empty, is never taken for a template.
    testing_support::write_file(folder + "/moto_gp.html", "");
    // A missing file, an empty file and a missing folder each throw a message that names the full
    // path.
    for (const auto& [title, path] : {std::pair<const char*, std::string>{"600,600", folder + "/blueprint.html"},
                                      {"10,470", folder + "/moto_gp.html"},
                                      {"10,370", home.path() + "/none/black_diamond.html"}}) {
        try {
            template_for_title(title, path.substr(0, path.rfind('/')));
            ADD_FAILURE() << title;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Failed to read the template " + path + ".");
        }
    }
    // Titles that name no template give nullopt rather than an exception.
    for (const char* ignored : {"", "abc", ",5", "12,abc", "1000,300", "300,650", "-600,300"})
        EXPECT_EQ(template_for_title(ignored, folder), std::nullopt) << ignored;
}
