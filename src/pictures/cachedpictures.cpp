// Stand-in until the picture cache is built: no local copy.
#include "pictures/cachedpictures.h"

wxString cache_server_picture(const wxString&)
{
    return wxString();
}
