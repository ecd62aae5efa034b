#pragma once
// The conditions page (mainframe::show_conditions): the condition, tag and
// damage lists and, between them, the part-number and specifics column.
#include "editors/fitment.h"

#include <wx/arrstr.h>
#include <wx/panel.h>
#include <wx/string.h>

#include <set>

class mainframe;
class wxButton;

// The vehicles one part number fits; an empty number gives none without
// asking. GUI thread.
std::set<fitmentrow> lookup_fitment_mpn(const wxString& mpn);
// The same for several numbers, looked up as one set.
std::set<fitmentrow> lookup_fitment_mpns(const wxArrayString& mpns);

// The page's window. While it exists the frame's conditions_list,
// tags_list, damages_list, conditions_panel, specifics_sizer and checks
// point into it; its destruction clears them.
class conditionspage : public wxPanel {
public:
    conditionspage(mainframe& frame, bool fresh);
    ~conditionspage() override;

    const unsigned serial;          // different for every page built
    const bool fresh;               // as the page was built
    wxButton* assembly_fits = nullptr;
    std::set<wxString> all_mpns;    // every part number the page shows

private:
    mainframe& frame;
};

// The conditions page in view; with a serial, only the page built as that
// one. Null otherwise.
conditionspage* conditions_page_in_view(mainframe& frame, unsigned serial = 0);

// Rebuilds the page in view as it was built (fresh or not, unless told) and
// keeps what the user chose on it: the ticked list entries, the ticked rows
// and the typed specifics. GUI thread.
void rebuild_conditions_page(mainframe& frame);
void rebuild_conditions_page(mainframe& frame, bool fresh);
