#include "platform/webview.h"

#include "platform/programfolder.h"

#include <wx/log.h>
#include <wx/string.h>

#include <dlfcn.h>

namespace platform {

namespace {

// The module beside the program, else where the build put it (the test
// programs lie in a folder of their own). Loaded once; a failure is logged
// once and stays.
web_engine_entry_fn load_web_engine()
{
    static const web_engine_entry_fn entry = [] () -> web_engine_entry_fn {
        std::string error;
        for (const std::string& path : {program_folder() + "/" + web_engine_module,
                                        std::string(PARTWRIGHT_WEB_ENGINE_BUILT)}) {
            // Its libraries stay out of the program's global scope: the
            // symbol lookups of every other library keep their short list.
            void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!module) {
                const char* why = ::dlerror();
                error = why ? why : path;
                continue;
            }
            if (auto* fn = reinterpret_cast<web_engine_entry_fn>(::dlsym(module, web_engine_entry)))
                return fn;
            error = path + ": no " + web_engine_entry;
        }
        wxLogWarning("The web engine could not be loaded: %s", wxString::FromUTF8(error));
        return nullptr;
    }();
    return entry;
}

}

web_view* new_web_view(wxWindow* parent)
{
    const web_engine_entry_fn entry = load_web_engine();
    return entry ? entry(parent) : nullptr;
}

}
