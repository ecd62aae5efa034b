#include "platform/librarystart.h"

#include "platform/httprequest.h"
#include "platform/vipsimage.h"

namespace platform {

void start_libraries()
{
    start_vips();
    start_http_client();
}

}
