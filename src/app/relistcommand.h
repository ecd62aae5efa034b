#pragma once
// Listing a part again from the listing history (Tools > History): the
// record's part template and vehicle become the listing's, its pictures the
// listing's pictures, and the listing page opens filled from the record.
#include <wx/string.h>

class mainframe;

// Lists the record "History\<key>" again (nothing when it is gone). The part
// template and the vehicle are the catalogue's that the record names
// (find_history_part, find_history_vehicle); a part or vehicle no longer in
// the catalogue leaves the listing's as it was. GUI thread.
void relist_from_history(mainframe& frame, const wxString& key);
