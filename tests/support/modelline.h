#pragma once
// A model line for tests: name, submodel and years.
#include "core/model.h"

#include <wx/string.h>

inline modelrange model_line(const char* name, const char* submodel, int first, int last)
{
    modelrange r;
    r.name = wxString::FromUTF8(name);
    r.submodel = wxString::FromUTF8(submodel);
    r.firstyear = first;
    r.lastyear = last;
    return r;
}
