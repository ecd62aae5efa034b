#pragma once
// What a command or page whose feature this build does not have yet shows.
// GUI thread only.
#include <wx/string.h>

class wxWindow;

// Shows "<what> is not available in this build yet." (caption "Message").
void show_not_built(const wxString& what);

// A plain black page in `parent` that says "<what> is not available in this
// build yet."; the caller lays it out.
wxWindow* make_not_built_page(wxWindow* parent, const wxString& what);

// The same in a page the caller made (a black background, the sentence in
// the middle, its sizer set).
void fill_not_built_page(wxWindow* page, const wxString& what);
