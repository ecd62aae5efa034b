// get_store reads the setting; the category reader is a stand-in (no
// categories) until the store categories are built.
#include "editors/storecategories.h"

#include "core/settings.h"

wxString get_store()
{
    return read_registry_string("Store");
}

std::map<wxString, std::string> load_store_categories()
{
    return {};
}
