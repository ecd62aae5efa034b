#pragma once
// The camera layer's backend over libgphoto2 (cameras on USB through PTP).
#include "platform/camerasdk.h"

namespace camsdk {

// The layer's result code for a libgphoto2 result code.
error from_gphoto2(int result);

}
