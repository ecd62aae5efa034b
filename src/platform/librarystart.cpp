/*
 * Starts libvips, then libcurl, each through its own starter; either starter can also be called
 * alone.
 */
#include "platform/librarystart.h"

#include "platform/httprequest.h"
#include "platform/pictureengine.h"

namespace platform {

void start_libraries()
{
    start_picture_library();
    start_network_library();
}

void start_network_library()
{
    start_http_client();
}

void start_picture_library()
{
    pictures_engine().start();
}

}
