#include "core/gateddownload.h"

#include "core/serverrequest.h"
#include "platform/httprequest.h"
#include "platform/notices.h"
#include "platform/offthread.h"
#include "platform/outages.h"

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
        auto started = started_.locked();
        if (*started)
            return;
        *started = true;
        ready_.reset();
    }
    if (platform::on_gui_thread()) {
        // Making the request reads the eBay token, which may have to be
        // renewed first (a request of its own): off the GUI thread. A
        // request that cannot be made is told (by the caller that asks
        // again, for a quiet download).
        platform::run_in_background([this] {
            try {
                send();
            } catch (const platform::unreachable_error&) {
                // Told once by the outage place.
            } catch (const std::exception& e) {
                // A quiet download's caller asks again and tells that.
                if (told_.quiet)
                    return;
                platform::notice n;
                n.text = e.what();
                n.error_icon = true;
                platform::show_notice(std::move(n));
            }
        });
        return;
    }
    send();
}

void gated_download::send()
{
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
    auto started = started_.locked();
    *started = false;
    ready_.set();
}

bool gated_download::started()
{
    return started_.copy();
}

bool gated_download::wait()
{
    if (!started())
        return false;
    // A download still on its way is never waited for on the GUI thread.
    if (!ready_.is_set())
        platform::refuse_wait_on_gui_thread(path_);
    ready_.wait();
    return true;
}

void gated_download::reset()
{
    if (started())
        ready_.wait();
    auto started = started_.locked();
    *started = false;
    ready_.reset();
}
