#pragma once
// The picture of the members' MPN entries at the top of the conditions
// page's middle column.
#include <wx/image.h>
#include <wx/string.h>

// The picture file at path scaled to width, its height in proportion; an
// invalid image when the file cannot be loaded as a picture or the width is
// not positive. Any thread.
wxImage load_mpn_picture(const wxString& path, int width);
