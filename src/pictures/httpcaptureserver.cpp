// Stand-ins until the phone capture server is built: it serves nothing.
#include "pictures/httpcaptureserver.h"

#include "app/mainframe.h"
#include "app/notbuilt.h"

HttpCaptureServer::HttpCaptureServer(callback on_upload) : on_upload_(std::move(on_upload))
{
}

HttpCaptureServer::~HttpCaptureServer() = default;

void HttpCaptureServer::Run()
{
}

void mainframe::on_phone_upload(const char*, unsigned, const char*)
{
}

void mainframe::on_mobile_capture(wxCommandEvent&)
{
    show_not_built("Capture from a phone");
}
