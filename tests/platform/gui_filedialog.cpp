// The toolkit's file dialog as the program shows it, on a 1024x768 screen:
// the window fits, and Open and Cancel lie inside it.
#include "platform/filedialog.h"

#include "support/gtkfilechooser.h"
#include "support/guitest.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/frame.h>

TEST(FileDialog, FitsA1024x768ScreenWithOpenAndCancelInside)
{
    using testing_support::gtk_file_chooser;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "files", wxPoint(0, 0), wxSize(819, 614));
    frame->Show();
    testing_support::pump_events();
    for (long style : {long(wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST), long(wxFD_OPEN)}) {
        wxFileDialog dialog(frame, "Select a file", "", "", platform::image_files_wildcard(), style, wxDefaultPosition,
                            wxDefaultSize, "filedlg");
        platform::fit_file_dialog(dialog, wxRect(0, 0, 1024, 768));
        wxSize size;
        wxRect open, cancel;
        int ticks = 0;
        testing_support::file_dialog_driver driver([&](gtk_file_chooser& chooser) {
            // The chooser gives itself its default size once shown: some
            // frames later it has the size it keeps.
            if (++ticks < 25)
                return false;
            size = chooser.size();
            open = chooser.button(gtk_file_chooser::accept);
            cancel = chooser.button(gtk_file_chooser::cancel);
            chooser.respond(gtk_file_chooser::cancel);
            return true;
        });
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        EXPECT_LE(size.x, 1024 * 9 / 10) << style;
        EXPECT_LE(size.y, 768 * 9 / 10) << style;
        for (const wxRect& button : {open, cancel}) {
            EXPECT_FALSE(button.IsEmpty()) << style;
            EXPECT_GE(button.GetLeft(), 0);
            EXPECT_GE(button.GetTop(), 0);
            EXPECT_LE(button.GetRight(), size.x) << style;
            EXPECT_LE(button.GetBottom(), size.y) << style;
        }
    }
    frame->Destroy();
    testing_support::pump_events();
}
