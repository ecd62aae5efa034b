#include "platform/notices.h"

#include "platform/failurefiles.h"
#include "platform/guarded.h"
#include "platform/guithread.h"
#include "platform/outages.h"

#include <cstdio>
#include <utility>

namespace platform {

namespace {

struct sink_state {
    notice_sink sink = write_to_stderr;
    std::vector<std::string> untold;

    static void write_to_stderr(const notice& n) { std::fprintf(stderr, "%s: %s\n", n.caption.c_str(), n.text.c_str()); }
};

// Never destroyed: network threads raise notices until the process ends.
guarded<sink_state>& state()
{
    static auto* s = new guarded<sink_state>;
    return *s;
}

}

notice_sink set_notice_sink(notice_sink sink)
{
    std::swap(sink, state().locked()->sink);
    return sink;
}

void show_notice(notice n)
{
    // A failure already told as its server's outage says nothing more; what
    // a handler tells beside an outage its work held joins the press's word,
    // and what the work of a press raises is held for the press's word.
    if (outage_detail::fold_into_press_word(n.text) || failure_already_told() || hold_in_press(n))
        return;
    notice_sink sink;
    {
        auto s = state().locked();
        if (application_ending()) {
            s->untold.push_back(n.text);
            sink = sink_state::write_to_stderr;
        } else {
            sink = s->sink;
        }
    }
    try {
        if (sink)
            sink(n);
    } catch (...) {
    }
}

std::vector<std::string> take_untold_notices()
{
    return std::exchange(state().locked()->untold, {});
}

void keep_for_last_word(std::string text)
{
    state().locked()->untold.push_back(std::move(text));
}

bool untold_notices_kept()
{
    return !state().locked()->untold.empty();
}

bool write_down_untold_notices()
{
    const std::vector<std::string> untold = take_untold_notices();
    if (untold.empty())
        return true;
    std::string listed = "Partwright ended before it could tell:\n";
    std::string reply;
    for (const std::string& text : untold) {
        listed += text + "\n";
        reply += (reply.empty() ? "" : "\n") + text;
    }
    write_failure_files(listed, reply);
    return false;
}

void show_message(std::string text, std::string caption)
{
    notice n;
    n.text = std::move(text);
    n.caption = std::move(caption);
    show_notice(std::move(n));
}

}
