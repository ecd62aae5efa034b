/*
 * Starts the USB and network camera feeds together; destruction stops the network polling.
 */
#include "pictures/camerafeeds.h"

camera_feeds::camera_feeds(std::string photos_folder, std::function<void(const std::string&)> add_picture,
                           std::function<void(bool)> on_camera_ready, ccapi_target network_camera)
    : usb_({photos_folder, add_picture}, std::move(on_camera_ready)), target_(std::move(network_camera))
{
    // Moved only now: usb_ has already copied both in its initializer.
    running_ = start_ccapi_feed(target_, {std::move(photos_folder), std::move(add_picture)});
}

camera_feeds::~camera_feeds()
{
    stop_ccapi_feed(running_, target_);
}
