/*
 * Maps a stored store-category id back to its path by scanning every entry, returning empty or
 * unmatched values unchanged.
 */
#include "editors/storecategorypaths.h"

#include "core/textutil.h"

wxString store_category_path(const wxString& value, const std::map<wxString, std::string>& categories)
{
    if (value.empty())
        return value;
    const std::string id = to_utf8(value);
    for (const auto& [path, category_id] : categories) {
        if (category_id == id)
            return path;
    }
    return value;
}
