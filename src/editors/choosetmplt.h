#pragma once
// The listing-template chooser of the Settings dialog: a gallery of the ten
// templates in a web view and a Cancel button. A click on a template reads
// its file and ends the dialog with wxID_OK; `html` then holds the template
// as UTF-8 text. A file that cannot be read (or is empty) is named in a
// message and the dialog stays open. Cancel, Esc and the close box end it
// with wxID_CANCEL and an empty `html`. The process's current directory is
// left alone. Without a web engine the dialog says so in place of the
// gallery.
#include "platform/webview.h"

#include <wx/dialog.h>

#include <string>

class choosetmplt : public wxDialog {
public:
    // The templates of the folder beside the program.
    choosetmplt();
    // The templates of another folder.
    explicit choosetmplt(std::string templates_folder);

    std::string html;
    platform::web_view* view = nullptr;   // null without a web engine

private:
    void create_gallery();
    void on_title(const wxString& title);

    std::string folder_;
};
