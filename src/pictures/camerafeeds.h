#pragma once
// The listing page's pictures from cameras: the camera on USB and, with
// "CCAPI Host" set, the network camera. The page owns one for as long as it
// is open; add_picture receives the full path of each picture that arrived
// whole, off the GUI thread (the page posts it to itself through its window
// link).
#include "pictures/camera.h"
#include "pictures/ccapipolling.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class camera_feeds {
public:
    // on_camera_ready runs on the camera thread once the camera-present flag
    // is known (the page then shows the tick or the warning art).
    camera_feeds(std::string photos_folder, std::function<void(const std::string& path)> add_picture,
                 std::function<void(bool present)> on_camera_ready = {},
                 ccapi_target network_camera = ccapi_target_from_settings());
    // Ends the network camera's polling (with its DELETE) and the page's
    // camera registration.
    ~camera_feeds();
    camera_feeds(const camera_feeds&) = delete;
    camera_feeds& operator=(const camera_feeds&) = delete;

    bool camera_present() const { return usb_.present(); }
    // Take Picture.
    void take_picture() const { usb_.take_picture(); }
    bool polling() const { return running_ && *running_; }

private:
    listing_camera usb_;
    ccapi_target target_;
    std::shared_ptr<std::atomic<bool>> running_;
};
