#include "platform/outages.h"

#include "platform/notices.h"

#include <mutex>
#include <set>

namespace platform {

namespace {

std::mutex outage_mutex;
std::set<std::string> outages;   // names of servers in an outage
thread_local bool told_now = false;   // set on the GUI thread only

}

std::string outage_text(const std::string& server, const std::string& address, const std::string& not_done,
                        const std::string& reason)
{
    std::string text = server + " at " + address + " cannot be reached: " +
                       (not_done.empty() ? std::string("a request was not answered") : not_done) + ".";
    if (!reason.empty())
        text += "\n" + reason;
    return text;
}

bool server_unreachable(const std::string& server, const std::string& address, const std::string& not_done,
                        const std::string& reason)
{
    {
        std::lock_guard lock(outage_mutex);
        if (!outages.insert(server).second)
            return false;
    }
    notice n;
    n.text = outage_text(server, address, not_done, reason);
    n.error_icon = true;
    show_notice(std::move(n));
    return true;
}

void server_answered(const std::string& server)
{
    std::lock_guard lock(outage_mutex);
    outages.erase(server);
}

bool server_in_outage(const std::string& server)
{
    std::lock_guard lock(outage_mutex);
    return outages.count(server) != 0;
}

bool told_as_outage(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const unreachable_error&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool failure_already_told()
{
    return told_now;
}

outage_detail::told_scope::told_scope(bool told) : previous(told_now)
{
    told_now = told;
}

outage_detail::told_scope::~told_scope()
{
    told_now = previous;
}

void forget_outages()
{
    std::lock_guard lock(outage_mutex);
    outages.clear();
}

}
