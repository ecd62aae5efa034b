#pragma once
// Polling of the network camera's event channel ("CCAPI Host", "CCAPI
// Port"): new pictures are downloaded into the photos folder and added to the
// listing (add_picture) while `running` is true.
#include <wx/string.h>

#include <atomic>
#include <functional>
#include <memory>

// add_picture takes a downloaded picture's path (on the GUI thread) and says
// whether the listing took it.
void poll_ccapi_events(std::shared_ptr<std::atomic<bool>> running, std::function<bool(const wxString&)> add_picture);
