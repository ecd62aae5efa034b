#pragma once
// The phone capture server of the listing page: serves the capture page on
// TCP port 8008 and hands each uploaded picture to the callback, on its own
// thread. Deleting it closes its socket and waits for the thread; that is the
// only way to stop it.
#include <functional>

class HttpCaptureServer {
public:
    using callback = std::function<void(const char* data, unsigned size, const char* filename)>;

    explicit HttpCaptureServer(callback on_upload);
    ~HttpCaptureServer();
    HttpCaptureServer(const HttpCaptureServer&) = delete;
    HttpCaptureServer& operator=(const HttpCaptureServer&) = delete;

    // Starts the server's thread.
    void Run();

private:
    callback on_upload_;
};
