#pragma once
// The search row above the listing page's research lists: "Search:", "OR",
// the "$ min" and "$ max" bounds, and the Search and More Results buttons.
// Enter in a box or Search runs `search`; More Results runs `more`. GUI
// thread.
#include "listing/researchrun.h"

#include <wx/panel.h>
#include <wx/string.h>

#include <functional>

class wxTextCtrl;

class research_search_row : public wxPanel {
public:
    struct start {
        wxString search, or_text, min, max;
    };
    research_search_row(wxWindow* parent, const start& texts, std::function<void()> search, std::function<void()> more);

    // The boxes as they read.
    research_boxes boxes() const;
    // "More Results": the bounds emptied and the research words searched.
    void show_words(const wxString& words);

    wxTextCtrl* search_box() const { return search_; }
    wxTextCtrl* or_box() const { return or_; }
    wxTextCtrl* max_box() const { return max_; }

private:
    wxTextCtrl* search_ = nullptr;
    wxTextCtrl* or_ = nullptr;
    wxTextCtrl* min_ = nullptr;
    wxTextCtrl* max_ = nullptr;
};
