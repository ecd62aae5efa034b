// The desktop's user-dirs.dirs, where the user's pictures, documents and
// desktop folders are named.
#include "fuzzinput.h"
#include "platform/knownfolders.h"

PW_FUZZ_TARGET({
    // The scratch folder is the configuration folder too.
    fuzz::write_file("user-dirs.dirs", input);
    platform::pictures_folder();
    platform::documents_folder();
    platform::desktop_folder();
})
