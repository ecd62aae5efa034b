#include "core/gateddownload.h"

#include "core/serverrequest.h"

#include <memory>

gated_download::gated_download(std::string path, bool reload, completion on_loaded)
    : path_(std::move(path)), reload_(reload), on_loaded_(std::move(on_loaded))
{
}

void gated_download::start()
{
    {
        std::lock_guard lock(lock_);
        if (started_)
            return;
        started_ = true;
    }
    try {
        auto request = std::make_unique<AuthorizedRequest>(path_, reload_);
        request.release()->send_async(
            [this](HttpRequest* r, const std::string& reply) {
                struct open_gate {
                    wait_event& gate;
                    ~open_gate() { gate.set(); }
                } gate{ready_};
                on_loaded_(r, reply);
            },
            [this](HttpRequest*, const std::string&) { ready_.set(); });
    } catch (...) {
        ready_.set();
        throw;
    }
}

bool gated_download::started()
{
    std::lock_guard lock(lock_);
    return started_;
}

bool gated_download::wait()
{
    if (!started())
        return false;
    ready_.wait();
    return true;
}

void gated_download::reset()
{
    wait();
    std::lock_guard lock(lock_);
    started_ = false;
    ready_.reset();
}
