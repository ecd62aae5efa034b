// Stand-ins until the network camera polling is built: nothing is polled.
#include "pictures/ccapipolling.h"

#include "app/mainframe.h"

void poll_ccapi_events(std::shared_ptr<std::atomic<bool>>, mainframe*)
{
}

void mainframe::stop_ccapi_polling(const std::shared_ptr<std::atomic<bool>>& running)
{
    if (running)
        *running = false;
}
