#pragma once
// The main window's banner tools as the user presses them: the tool's event
// goes through the window's event handling, and this returns as soon as its
// handler has (what the handler started may still run).
#include "app/mainframe.h"

#include <wx/toolbar.h>

// The tools' places on the banner (stretchable spaces between them).
enum class banner_tool { back = 1, home = 3, next = 5 };

inline void click_tool(mainframe& frame, banner_tool tool)
{
    wxToolBar* bar = frame.GetToolBar();
    wxCommandEvent click(wxEVT_TOOL, bar->GetToolByPos(int(tool))->GetId());
    frame.ProcessWindowEvent(click);
}
