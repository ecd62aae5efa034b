#pragma once
// The program's name as the user sees it in captions and questions.
#include <wx/app.h>
#include <wx/string.h>

inline wxString program_name()
{
    return wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Partwright");
}
