#pragma once
// The donor-vehicle panel in view, as the GUI tests read and type into it.
#include "app/donorpanel.h"
#include "app/mainframe.h"

#include <wx/textctrl.h>

// What the panel in view holds (empty fields when it is not in view).
inline donor_fields donor_fields_of(mainframe* frame)
{
    auto* panel = dynamic_cast<donor_panel*>(frame->page_in_view());
    return panel ? panel->fields() : donor_fields();
}

// The panel's index-th box, in the order of its labels (null when none).
inline wxTextCtrl* donor_box(mainframe* frame, int index)
{
    wxWindow* panel = frame->page_in_view();
    if (!dynamic_cast<donor_panel*>(panel))
        return nullptr;
    for (wxWindow* child : panel->GetChildren())
        if (auto* box = dynamic_cast<wxTextCtrl*>(child); box && index-- == 0)
            return box;
    return nullptr;
}
