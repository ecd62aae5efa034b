// The MPN picture of the conditions page: scaled to the column, or none.
#include "app/mpnpicture.h"

#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/imagbmp.h>

TEST(MpnPicture, ScaledToTheWidthOrNone)
{
    testing_support::temp_home home;
    wxInitAllImageHandlers();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
        wxImage::AddHandler(new wxBMPHandler);
    const wxString dir = wxString::FromUTF8(home.path());
    wxImage picture(40, 20);
    ASSERT_TRUE(picture.SaveFile(dir + "/part.png", wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(picture.SaveFile(dir + "/part.bmp", wxBITMAP_TYPE_BMP));
    testing_support::write_file(home.path() + "/broken.png", "\x89PNG\r\n\x1a\nnot really");
    testing_support::write_file(home.path() + "/empty.bmp", "");

    const wxImage scaled = load_mpn_picture(dir + "/part.png", 100);
    ASSERT_TRUE(scaled.IsOk());
    EXPECT_EQ(scaled.GetSize(), wxSize(100, 50));
    EXPECT_EQ(load_mpn_picture(dir + "/part.bmp", 7).GetSize(), wxSize(7, 3));   // whole pixels, rounded down

    // Nothing to show rather than a division by zero or a message.
    EXPECT_FALSE(load_mpn_picture(dir + "/broken.png", 100).IsOk());
    EXPECT_FALSE(load_mpn_picture(dir + "/empty.bmp", 100).IsOk());
    EXPECT_FALSE(load_mpn_picture(dir + "/missing.png", 100).IsOk());
    EXPECT_FALSE(load_mpn_picture("", 100).IsOk());
    EXPECT_FALSE(load_mpn_picture(dir + "/part.png", 0).IsOk());
    EXPECT_FALSE(load_mpn_picture(dir + "/part.png", 1).IsOk());   // half a pixel high
}
