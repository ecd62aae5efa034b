// The network camera: a reply of its event channel.
#include "fuzzinput.h"
#include "pictures/ccapipolling.h"

#include <cstdlib>

PW_FUZZ_TARGET({
    for (const std::string& path : ccapi_added_paths(input)) {
        // Every path lies under the camera's content, without a step back up.
        const std::string plain = "/" + path.substr(0, path.find_first_of("?#")) + "/";
        if (path.rfind("/ccapi/", 0) != 0 || plain.find("/../") != std::string::npos)
            std::abort();
    }
})
