#include "app/programend.h"

#include "app/signout.h"
#include "core/runninguploads.h"

#include <atomic>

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
    if (sign_out_at_end.exchange(false))
        clear_signin_values();
    return ended;
}
