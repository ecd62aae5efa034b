#pragma once
// The "Reset" dialog: resets the maker's catalogue (models, part templates or
// conditions) and then the local caches. Its result is not used. The resets
// take effect at once; OK, Cancel and Esc only close the dialog. Each reset
// is confirmed first, No being the default answer. The requests run off the
// GUI thread under a busy cursor, with the reset buttons disabled meanwhile.
#include <wx/dialog.h>

#include <functional>
#include <memory>

class wxButton;
struct catalogue_reset;

class backup : public wxDialog {
public:
    backup();
    ~backup() override;

    // Called on the GUI thread each time a reset has dropped the caches,
    // also after the dialog has closed: the caller rebuilds what showed them.
    std::function<void()> on_caches_dropped;

private:
    void on_reset_models(wxCommandEvent& event);
    void on_reset_parts(wxCommandEvent& event);
    void on_reset_tags(wxCommandEvent& event);
    void run_reset(const catalogue_reset& reset);
    void enable_resets(bool enable);

    wxButton* buttons_[3] = {};
};
