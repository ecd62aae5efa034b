#pragma once
// The toolkit's file dialog as the program shows it: never larger than the
// screen it opens on (GTK's file chooser asks for more height than a
// 1024x768 screen has, and its Open and Cancel would sit below the edge),
// and, where it takes several files, Enter in the file list accepts every
// selected file.
#include <wx/gdicmn.h>

#include <wx/string.h>

class wxFileDialog;

namespace platform {

// Prepares a dialog that is made but not yet shown; call it right before
// ShowModal. `screen` is the work area of the screen it opens on (empty: the
// one it is on).
void fit_file_dialog(wxFileDialog& dialog, wxRect screen = {});

// The wildcard of the picture files the toolkit reads, named "Image Files"
// alone: GTK's filter box is as wide as the name, and the name with every
// pattern in it is wider than a small screen.
wxString image_files_wildcard();

}
