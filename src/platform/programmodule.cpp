#include "platform/programmodule.h"

#include "platform/programfolder.h"

#include <dlfcn.h>

namespace platform {

void* open_program_module(const char* file, std::string* error)
{
    for (const std::string& folder : {program_folder(), std::string(PARTWRIGHT_MODULES_BUILT)}) {
        // RTLD_LOCAL: the symbol lookups of every other library keep their
        // short list.
        if (void* module = ::dlopen((folder + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL))
            return module;
        if (error) {
            const char* why = ::dlerror();
            *error = why ? why : folder + "/" + file;
        }
    }
    return nullptr;
}

}
