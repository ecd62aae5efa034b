#include "app/pagegate.h"

#include "platform/modaldialogs.h"

#include <utility>

namespace {

// How often held moves look whether their time has come: short enough that
// the seller sees the page asked for as the loop ends.
constexpr int look_again_ms = 50;

}

page_gate::page_gate(std::function<void(const wxString&)> tell_status) : tell(std::move(tell_status))
{
    timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { carry_out_ready(); });
}

page_gate::~page_gate()
{
    timer.Stop();
}

bool page_gate::loops_open()
{
    return platform::nested_loops_open() > 0;
}

bool page_gate::pass(move m)
{
    if (!loops_open() && (!m.ready || m.ready())) {
        m.run();
        return true;
    }
    waiting.push_back(std::move(m));
    if (!timer.IsRunning())
        timer.Start(look_again_ms);
    return false;
}

void page_gate::drop_all()
{
    waiting.clear();
    timer.Stop();
}

void page_gate::carry_out_ready()
{
    // A move carried out may itself open a loop (a question): the moves
    // after it wait for that loop too.
    if (carrying_out)
        return;
    carrying_out = true;
    for (auto it = waiting.begin(); it != waiting.end() && !loops_open();) {
        if (it->ready && !it->ready()) {
            ++it;
            continue;
        }
        move m = std::move(*it);
        waiting.erase(it);
        if (!m.applies || m.applies())
            m.run();
        else if (tell && !m.dropped.empty())
            tell(m.dropped);
        // The run may have held or carried out others: start over.
        it = waiting.begin();
    }
    carrying_out = false;
    if (waiting.empty())
        timer.Stop();
}
