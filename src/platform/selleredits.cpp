#include "platform/selleredits.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <unordered_map>

namespace platform {

namespace {

class edit_filter : public wxEventFilter {
public:
    edit_filter() { wxEvtHandler::AddFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        if (writing_ == 0 && is_edit(event.GetEventType()))
            if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject())) {
                const edit_mark mark = ++now_;
                for (wxWindow* w = window; w; w = w->GetParent())
                    last_edit_[w] = mark;
            }
        return Event_Skip;
    }

    edit_mark now() const { return now_; }

    bool edited_since(const wxWindow* control, edit_mark mark) const
    {
        auto found = last_edit_.find(control);
        return found != last_edit_.end() && found->second > mark;
    }

    // The program's own write: its change events are no edit.
    struct writing {
        explicit writing(edit_filter& f) : filter(f) { ++filter.writing_; }
        ~writing() { --filter.writing_; }
        edit_filter& filter;
    };

private:
    static bool is_edit(wxEventType type)
    {
        return type == wxEVT_TEXT || type == wxEVT_CHOICE || type == wxEVT_COMBOBOX || type == wxEVT_CHECKBOX ||
               type == wxEVT_RADIOBUTTON || type == wxEVT_SPINCTRL || type == wxEVT_LISTBOX ||
               type == wxEVT_CHECKLISTBOX;
    }

    edit_mark now_ = 0;
    int writing_ = 0;
    // A window's address may be taken again by a later window: that one's
    // requests begin after the edit, whose mark is then no later than theirs.
    std::unordered_map<const wxWindow*, edit_mark> last_edit_;
};

// Installed on first use (the controls edited before then are edited before
// every request); never removed.
edit_filter& filter()
{
    static auto* f = new edit_filter;
    return *f;
}

}

edit_mark edits_mark()
{
    return filter().now();
}

bool edited_since(const wxWindow* control, edit_mark mark)
{
    return filter().edited_since(control, mark);
}

bool propose(const wxWindow* control, edit_mark mark, const std::function<void()>& write)
{
    if (edited_since(control, mark))
        return false;
    edit_filter::writing own(filter());
    write();
    return true;
}

}
