#pragma once
// The listing-template chooser of the Settings dialog: a gallery of the ten
// templates. After wxID_OK, `html` holds the chosen template file's bytes.
#include <wx/dialog.h>

#include <string>

class choosetmplt : public wxDialog {
public:
    choosetmplt();
    int ShowModal() override;

    std::string html;
};
