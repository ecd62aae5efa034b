/*
 * Opens a shared library with dlopen and looks up its symbols with dlsym, turning each failure
 * into system_library_missing carrying the loader's message.
 */
#include "platform/systemlibrary.h"

#include <dlfcn.h>

namespace platform {

namespace {

std::string loader_reason(const std::string& fallback)
{
    const char* why = ::dlerror();
    return why ? std::string(why) : fallback;
}

}

system_library::system_library(const char* file) : file_(file)
{
    // RTLD_LOCAL: the symbol lookups of every other library keep their
    // short list.
    handle_ = ::dlopen(file, RTLD_LAZY | RTLD_LOCAL);
    if (!handle_)
        throw system_library_missing(file_ + " could not be loaded: " + loader_reason("not found"));
}

void* system_library::symbol(const char* name) const
{
    ::dlerror();
    void* found = ::dlsym(handle_, name);
    if (!found)
        throw system_library_missing(file_ + " has no " + name + ": " + loader_reason("not found"));
    return found;
}

}
