#pragma once
// Placeholders of the listing template and the listing page's texts.
#include <wx/string.h>

struct model;
struct modelrange;
struct part;

// Replaces "$TITLE", "$ITEMTITLE", "$MAKE", "$MODEL", "$YEARS", "$YEAR",
// "$MYIMAGE", "$VIDEO", "$MILEAGE" and "$STORENAME" in text, in place. range
// is the chosen model line, null when none.
void expand_placeholders(wxString& text, const model& m, const modelrange* range, const part& p, wxString title);
