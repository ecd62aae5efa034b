// Stand-ins until the camera session is built: there is never a camera.
#include "pictures/camera.h"

#include <memory>

camera::camera() = default;
camera::~camera() = default;

camera* camera::reset()
{
    static std::unique_ptr<camera> held;
    held = std::make_unique<camera>();
    return held.get();
}

unsigned on_camera_object_event(unsigned, void*, void*)
{
    return 0;
}
