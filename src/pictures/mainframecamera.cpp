// The main window's camera handlers, until the listing page owns its cameras.
#include "app/mainframe.h"
#include "pictures/camera.h"
#include "pictures/ccapipolling.h"

void mainframe::on_take_picture(wxCommandEvent&)
{
    take_picture(camera_ref != nullptr);
}

void mainframe::stop_ccapi_polling(const std::shared_ptr<std::atomic<bool>>& running)
{
    stop_ccapi_feed(running, ccapi_target_from_settings());
}
