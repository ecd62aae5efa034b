/*
 * Chooses the parent window for message boxes and text prompts. The order is the top-level window
 * of the window the box speaks for, then the active window's top-level window, then the
 * last-listed shown top-level window, and otherwise null. message_box and text_from_user both pass
 * through box_parent before calling wxWidgets.
 */
#include "platform/messageboxes.h"

#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace platform {

namespace {

bool can_hold_a_box(const wxWindow* window)
{
    // A window qualifies only if it exists, is shown and is not being deleted.
    return window && window->IsShown() && !window->IsBeingDeleted();
}

}

wxWindow* seller_window()
{
    if (wxWindow* active = wxGetActiveWindow())
        if (wxWindow* top = wxGetTopLevelParent(active); can_hold_a_box(top))
            return top;
    // wxTopLevelWindows is walked from its end, and the first window that qualifies is taken.
    for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it)
        if (can_hold_a_box(*it))
            return *it;
    return nullptr;
}

wxWindow* box_parent(wxWindow* speaks_for)
{
    // speaks_for is tested for deletion before its top-level parent is looked up, and that parent
    // then gets the full test.
    if (speaks_for && !speaks_for->IsBeingDeleted())
        if (wxWindow* top = wxGetTopLevelParent(speaks_for); can_hold_a_box(top))
            return top;
    return seller_window();
}

int message_box(const wxString& text, const wxString& caption, long style, wxWindow* speaks_for)
{
    return wxMessageBox(text, caption, style, box_parent(speaks_for));
}

wxString text_from_user(const wxString& question, const wxString& caption, const wxString& default_value,
                        wxWindow* speaks_for)
{
    // Default coordinates with the final true centre the prompt on the chosen parent.
    return wxGetTextFromUser(question, caption, default_value, box_parent(speaks_for), wxDefaultCoord,
                             wxDefaultCoord, true);
}

}
