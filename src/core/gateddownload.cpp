#include "core/gateddownload.h"

#include "core/serverrequest.h"
#include "platform/httprequest.h"
#include "platform/notices.h"

#include <exception>
#include <memory>
#include <utility>

gated_download::gated_download(std::string path, bool reload, completion on_loaded, telling told)
    : path_(std::move(path)), reload_(reload), on_loaded_(std::move(on_loaded)), told_(std::move(told))
{
}

void gated_download::start()
{
    {
        std::lock_guard lock(lock_);
        if (started_)
            return;
        started_ = true;
        ready_.reset();
    }
    try {
        auto request = std::make_unique<AuthorizedRequest>(path_, reload_);
        expect_json(*request);
        request->not_done = told_.not_done;
        request->quiet = told_.quiet;
        request.release()->send_async(
            [this](HttpRequest* r, const std::string& reply) {
                bool taken = false;
                struct open_gate {
                    gated_download& download;
                    const bool& taken;
                    ~open_gate()
                    {
                        if (taken)
                            download.ready_.set();
                        else
                            download.forget_failure();
                    }
                } gate{*this, taken};
                try {
                    on_loaded_(r, reply);
                    taken = true;
                } catch (const std::exception& e) {
                    // A JSON answer of another shape: no answer either.
                    if (told_.quiet)
                        return;
                    platform::notice n;
                    n.kind = platform::notice_kind::process_failure;
                    n.text = platform::unusable_reply(*r, e.what()).what();
                    n.error_icon = true;
                    platform::show_notice(std::move(n));
                }
            },
            [this](HttpRequest*, const std::string&) { forget_failure(); });
    } catch (...) {
        forget_failure();
        throw;
    }
}

void gated_download::forget_failure()
{
    std::lock_guard lock(lock_);
    started_ = false;
    ready_.set();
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
