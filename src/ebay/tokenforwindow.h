#pragma once
// The eBay access token for a window's work, without a request on the GUI
// thread: a token at hand is given at once; one that must be renewed first
// is renewed off the GUI thread and given only while the window lives
// (platform/offthread.h, whose failure path tells a renewal that failed:
// an outage once).
#include "platform/offthread.h"

#include <wx/string.h>

#include <functional>
#include <string>

class wxWindow;

namespace ebay {

// GUI thread. `then` gets the token (empty: it expired and cannot be
// renewed), at once or later; `failed` the text of a renewal that failed.
void with_access_token(wxWindow* owner, std::function<void(const wxString& token)> then,
                       std::function<void(const std::string& error)> failed = {},
                       platform::off_thread_options options = {});

}
