#pragma once

#include <wx/weakref.h>
#include <wx/window.h>

namespace testing_support {

// A page as a test remembers it. The page built after one that went may be
// given the same address, so a pointer compared after a page change proves
// nothing either way: this reference goes null with its window.
class page_seen {
public:
    explicit page_seen(wxWindow* page) : page_(page) {}

    // The remembered page is this window (one a frame shows, say), and
    // still alive.
    bool is(const wxWindow* window) const { return page_ && window == page_.get(); }
    // The remembered page is the one the frame (anything with
    // page_in_view()) has in view.
    template <class Frame>
    bool in_view(const Frame& frame) const
    {
        return is(frame.page_in_view());
    }
    bool alive() const { return page_; }

private:
    wxWeakRef<wxWindow> page_;
};

}
