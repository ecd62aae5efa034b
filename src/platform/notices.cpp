#include "platform/notices.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {

std::mutex sink_mutex;

notice_sink& current_sink()
{
    static notice_sink sink = [](const notice& n) {
        std::fprintf(stderr, "%s: %s\n", n.caption.c_str(), n.text.c_str());
    };
    return sink;
}

}

notice_sink set_notice_sink(notice_sink sink)
{
    std::lock_guard lock(sink_mutex);
    notice_sink old = std::move(current_sink());
    current_sink() = std::move(sink);
    return old;
}

void show_notice(notice n)
{
    notice_sink sink;
    {
        std::lock_guard lock(sink_mutex);
        sink = current_sink();
    }
    try {
        if (sink)
            sink(n);
    } catch (...) {
    }
}

}
