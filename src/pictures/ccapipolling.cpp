// Stand-ins until the network camera polling is built: nothing is polled.
#include "pictures/ccapipolling.h"

void poll_ccapi_events(std::shared_ptr<std::atomic<bool>>, std::function<bool(const wxString&)>)
{
}
