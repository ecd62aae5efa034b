// Stand-ins until the phone capture server is built: it serves nothing.
#include "pictures/httpcaptureserver.h"

HttpCaptureServer::HttpCaptureServer(callback on_upload) : on_upload_(std::move(on_upload))
{
}

HttpCaptureServer::~HttpCaptureServer() = default;

void HttpCaptureServer::Run()
{
}
