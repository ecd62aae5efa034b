// Shipping-service choices and part bitmaps on real windows.
#include "core/partpictures.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/shippingchoice.h"
#include "listing/shippingchoicebox.h"
#include "support/ebayreplies.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/clntdata.h>
#include <wx/frame.h>

namespace {

// Returns the code stored as string client data on an item, or "(none)" when the item has no
// client object or one of another type, which is how the test tells headers and blank rows from
// services.
wxString code_of(wxChoice* choice, int index)
{
    auto* data = dynamic_cast<wxStringClientData*>(choice->GetClientObject(index));
    return data ? data->GetData() : wxString("(none)");
}

}

TEST(ShippingChoiceWindow, RefillKeepsTheChoice)
{
    testing_support::temp_home home;
    set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "shipping");
    auto* choice = new wxChoice(frame, wxID_ANY);

    // With these flags the list starts with a blank row and a "-" row, selects the blank one, and
    // indents each service by two spaces under codeless headers such as "STANDARD".
    fill_shipping_services(choice, true, false, true, true);
    ASSERT_GT(choice->GetCount(), 4u);
    EXPECT_EQ(choice->GetString(0), "");
    EXPECT_EQ(choice->GetString(1), "-");
    EXPECT_EQ(choice->GetSelection(), 0);
    EXPECT_EQ(code_of(choice, 0), "(none)");
    const int ground = choice->FindString("  UPS Ground (1 to 5 business days)");
    ASSERT_NE(ground, wxNOT_FOUND);
    EXPECT_EQ(code_of(choice, ground), "UPSGround");
    EXPECT_EQ(code_of(choice, choice->FindString("STANDARD")), "(none)");

    // Chosen, then refilled for calculated rates: still chosen, found again
    // by its text; its code is what the listing takes.
    choice->SetSelection(ground);
    // Refilling with every flag false keeps the chosen service, found again by its text, yet
    // leaves out the flat-rate box, so the flags decide which services are listed.
    fill_shipping_services(choice, false, false, false, false);
    EXPECT_EQ(choice->GetStringSelection(), "  UPS Ground (1 to 5 business days)");
    EXPECT_EQ(find_shipping_service(choice->GetStringSelection()), "UPSGround");
    EXPECT_EQ(choice->FindString("  USPS Priority Mail Flat Rate Box (1 to 3 business days)"), wxNOT_FOUND);

    // International services: no headers, the choice keeps nothing of the domestic one.
    fill_shipping_services(choice, true, true, false, false);
    // The international list starts straight with a service and selects it, with no blank row or
    // header before it.
    EXPECT_EQ(choice->GetString(0), "USPS Priority Mail International (6 to 10 business days)");
    EXPECT_EQ(choice->GetSelection(), 0);
    // Destroy deletes the frame later, so pumping events makes that happen before the test ends.
    frame->Destroy();
    testing_support::pump_events();
}

TEST(PartBitmaps, BlankPictureAndPlaceholder)
{
    testing_support::temp_home home;
    testing_support::notice_recorder notices;
    // A missing picture still gives a usable 64-pixel blank bitmap; taken together with the broken
    // file below it raises one notice.
    const wxBitmap blank = load_bitmap(image_path("missing", true));
    ASSERT_TRUE(blank.IsOk());
    EXPECT_EQ(blank.GetWidth(), 64);
    // Text bytes under a picture's name make decoding fail, which leads to the placeholder.
    testing_support::write_file(to_utf8(image_path("broken", true)), "not a picture");
    const wxBitmap placeholder = load_bitmap(image_path("broken", true));
    ASSERT_TRUE(placeholder.IsOk());
    EXPECT_EQ(placeholder.GetHeight(), 64);
    EXPECT_EQ(notices.texts().size(), 1u);
    // A readable bitmap adds no notice, so the count stays at one.
    const wxBitmap demo = load_bitmap(PARTWRIGHT_TEST_DATA_DIR "/standin/media/parts/front-wheel.bmp");
    EXPECT_TRUE(demo.IsOk());
    EXPECT_EQ(notices.texts().size(), 1u);
}
