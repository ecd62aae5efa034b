#pragma once
// A plain GET of one of the stand-in's paths; the reply's body.
#include "platform/httprequest.h"
#include "support/loopback.h"

#include <string>

inline std::string standin_get(testing_support::standin_fixture& standin, const std::string& path)
{
    HttpRequest request("127.0.0.1", path, true);
    request.port = standin.port();
    return request.send();
}
