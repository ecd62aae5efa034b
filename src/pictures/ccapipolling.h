#pragma once
// Polling of the network camera's event channel ("CCAPI Host", "CCAPI
// Port"): new pictures are downloaded into the photos folder and added to the
// listing while `running` is true.
#include <atomic>
#include <memory>

class mainframe;

void poll_ccapi_events(std::shared_ptr<std::atomic<bool>> running, mainframe* frame);
