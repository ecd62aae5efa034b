// The photo list of the listing page and its picture tools. Stand-ins until
// they are built.
#include "listing/listingpage.h"
#include "pictures/camera.h"
#include "pictures/ccapipolling.h"
#include "pictures/httpcaptureserver.h"
#include "pictures/mobilecapturedlg.h"

#include <wx/event.h>

bool listing_page::add_picture(const wxString&)
{
    return false;
}

void listing_page::show_preview(wxListEvent&)
{
}

void listing_page::on_add_pictures(wxCommandEvent&)
{
}

void listing_page::on_delete_pictures(wxCommandEvent&)
{
}

void listing_page::on_rotate_left(wxCommandEvent&)
{
}

void listing_page::on_rotate_right(wxCommandEvent&)
{
}

void listing_page::on_crop(wxCommandEvent&)
{
}

void listing_page::on_brightness(wxCommandEvent&)
{
}

void listing_page::on_auto_brightness(wxCommandEvent&)
{
}

void listing_page::on_auto_crop_mode(wxCommandEvent&)
{
}

void listing_page::on_take_picture(wxCommandEvent&)
{
    // The flag tells take_picture whether camera_ref holds a camera.
    take_picture(camera_ref != nullptr);
}

void listing_page::on_phone_upload(const char*, unsigned, const char*)
{
}

void listing_page::on_mobile_capture(wxCommandEvent&)
{
    // The page is the parent, and only the pointer held by capture_server is passed, so the page
    // keeps the server.
    show_mobile_capture(this, capture_server.get());
}

void listing_page::stop_ccapi_polling(const std::shared_ptr<std::atomic<bool>>& running)
{
    // The target is read from the settings at the moment of stopping, not kept from when the
    // polling began.
    stop_ccapi_feed(running, ccapi_target_from_settings());
}
