/*
 * Carries out the program's end around the uploads still running. A log-out asked while uploads
 * run is recorded in one shared flag, and finish_uploads_at_end acts on it after its bounded wait.
 * The last wait splits a single deadline among the stopped transfers, the work off the GUI thread
 * and the uploads still left.
 */
#include "app/programend.h"

#include "app/signout.h"
#include "core/runninguploads.h"
#include "platform/background.h"
#include "platform/httptransfers.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

std::atomic<bool> sign_out_at_end{false};

}

void sign_out_once_uploads_end()
{
    if (running_uploads::count() == 0) {
        clear_signin_values();
        return;
    }
    sign_out_at_end = true;
}

bool finish_uploads_at_end(std::chrono::milliseconds limit)
{
    const bool ended = running_uploads::finish_before_end(limit);
    // The exchange clears the flag as it reads it, so a log-out asked once clears the sign-in
    // values at most once.
    if (sign_out_at_end.exchange(false))
        clear_signin_values();
    return ended;
}

bool finish_background_work_at_end(std::chrono::milliseconds limit)
{
    platform::http_transfers& network = platform::http_transfers::current();
    network.stop();
    const auto until = std::chrono::steady_clock::now() + limit;
    const bool transfers = network.wait_idle(limit);
    // Each later wait gets only what the earlier ones left of limit, clamped at zero: with 5000 ms
    // and transfers idle after 3000 ms, background work may wait about 2000 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    const bool work = platform::wait_for_background_work(std::max(left, std::chrono::milliseconds(0)));
    // An upload given up at its own bound (finish_uploads_at_end) has had
    // its transfers stopped too: it ends now.
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    const bool uploads = running_uploads::wait_until_none(std::max(rest, std::chrono::milliseconds(0)));
    return transfers && work && uploads;
}
