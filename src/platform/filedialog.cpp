/*
 * Sizes a toolkit file dialog to nine tenths of a screen's work area, centred in it, by handing
 * its native window to fit_window. It also builds a short-named wildcard for the picture files the
 * toolkit reads.
 */
#include "platform/filedialog.h"

#include "platform/gtkwidgets.h"

#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/image.h>

namespace platform {

void fit_file_dialog(wxFileDialog& dialog, wxRect screen)
{
    if (screen.IsEmpty()) {
        wxWindow* parent = dialog.GetParent();
        const int index = wxDisplay::GetFromWindow(parent ? parent : &dialog);
        // A window that is on no known display gets the work area of display 0.
        screen = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
    }
    // Nine tenths of the work area leave room for the window's frame.
    const int width = screen.width * 9 / 10, height = screen.height * 9 / 10;
    fit_window(dialog.GetHandle(), screen.x + (screen.width - width) / 2, screen.y + (screen.height - height) / 2,
               width, height);
}

wxString image_files_wildcard()
{
    const wxString all = wxImage::GetImageExtWildcard();   // "(*.bmp;*.png;...)|*.bmp;*.png;..."
    return "Image Files|" + all.AfterFirst('|');
}

}
