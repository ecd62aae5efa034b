#pragma once
// Pictures of the maker's server kept in "Partwright Images".
#include <wx/string.h>

// The local path of a server picture, downloaded first when no file is
// there. Synchronous, on the caller's thread; reports no failure.
wxString cache_server_picture(const wxString& path);
