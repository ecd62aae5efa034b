/*
 * Installs a hook that writes the address and calling stack of each request refused on the GUI
 * thread to standard error.
 */
#include "app/guithreadrefusal.h"

#include "platform/httprequest.h"
#include "platform/programname.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdio>

void log_gui_thread_request(const std::string& address)
{
    std::fprintf(stderr, "%s: a request for %s was started on the GUI thread and not sent; it was started from:\n",
                 programname, address.c_str());
    // Flushed first: backtrace_symbols_fd writes straight to the descriptor, past stdio's buffer,
    // so the line could otherwise come after the stack.
    std::fflush(stderr);
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
}

void install_gui_thread_request_refusal()
{
    platform::set_gui_thread_request_hook(log_gui_thread_request);
}
