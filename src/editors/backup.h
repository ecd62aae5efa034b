#pragma once
// The "Reset" dialog: resets the maker's catalogue (models, part templates or
// conditions) and then the local caches. Its result is not used.
#include <wx/dialog.h>

class backup : public wxDialog {
public:
    backup();
    int ShowModal() override;
};
