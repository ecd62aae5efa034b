// Partwright: the program's entry. Everything else lives in the libraries.
#include <wx/app.h>

#include "app/app.h"

wxIMPLEMENT_APP(app);
