#pragma once
// Listing a part again from the listing history (Tools > History): the
// record's part template and vehicle become the listing's, its pictures the
// listing's pictures, and the listing page opens filled from the record.
#include <wx/string.h>

class mainframe;

// Lists the record "History\<key>" again (nothing when it is gone): the
// session as session_from_history makes it, then the listing page with the
// form restored from the record; nothing either when the listing page in
// view may not be left (mainframe::may_leave_listing_page). The session
// becomes the current one only with its page (mainframe::show_listing_page):
// a page that cannot be built or filled leaves the session as it was, and
// its exception goes on. GUI thread.
void relist_from_history(mainframe& frame, const wxString& key);
