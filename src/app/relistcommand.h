#pragma once
// Listing a part again from the listing history (Tools > History): the
// record's part template and vehicle become the listing's, its pictures the
// listing's pictures, and the listing page opens filled from the record.
#include <wx/string.h>

class mainframe;

// Lists the record "History\<key>" again. The part template is the first
// of the catalogue with the record's title; the vehicle the first model
// whose model text is the record's, holding only its first model line with
// the record's years. A part or vehicle no longer in the catalogue leaves the
// listing's as it was. GUI thread.
void relist_from_history(mainframe& frame, const wxString& key);
