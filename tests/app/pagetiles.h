#pragma once
// The tiles of the page the main window has in view, and their labels: what
// the tests of the vehicle pages look at and press.
#include "app/mainframe.h"
#include "controls/tilewindow.h"

#include <wx/window.h>

#include <string>
#include <vector>

inline std::vector<tilewindow*> tiles_in_view(const mainframe& frame)
{
    std::vector<tilewindow*> out;
    if (wxWindow* page = frame.page_in_view())
        for (wxWindow* child : page->GetChildren())
            if (auto* t = dynamic_cast<tilewindow*>(child))
                out.push_back(t);
    return out;
}

inline std::vector<std::string> tile_labels(const mainframe& frame)
{
    std::vector<std::string> out;
    for (auto* t : tiles_in_view(frame))
        out.push_back(t->GetLabel().utf8_string());
    return out;
}
