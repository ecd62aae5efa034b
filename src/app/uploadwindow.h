#pragma once
// The main window's side of a listing upload: the upload thread's messages
// and questions are shown on the GUI thread as children of the top window
// while the thread waits; the edits go through the worker requests; the end
// of the program is left to the main window, which says so, closes once the
// uploads and the open dialogs have ended, and the application returns the
// code.
#include "listing/uploadgui.h"

class window_upload_gui : public upload_gui {
public:
    window_upload_gui();
    int ask(const upload_question& question) override;
    bool edit_model(model& vehicle) override;
    std::optional<part> edit_part(std::uint64_t record) override;
    std::optional<unsigned> choose_category(unsigned current, std::uint64_t part_record) override;
    void end_process(int code) override;
};
