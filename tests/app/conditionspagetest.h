#pragma once
// The conditions page in view of a main window, for tests.
#include "app/conditionspage.h"
#include "app/mainframe.h"
#include "support/guitest.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/event.h>
#include <wx/sizer.h>
#include <wx/string.h>

// Null when another page (or none) is in view.
inline conditionspage* conditions_shown(const mainframe& frame)
{
    return dynamic_cast<conditionspage*>(frame.page_in_view());
}

// The page's lists; null when the conditions page is not in view.
inline checklist* conditions_list_of(const mainframe& frame)
{
    conditionspage* page = conditions_shown(frame);
    return page ? page->controls_for_tests().conditions : nullptr;
}
inline checklist* tags_list_of(const mainframe& frame)
{
    conditionspage* page = conditions_shown(frame);
    return page ? page->controls_for_tests().tags : nullptr;
}
inline checklist* damages_list_of(const mainframe& frame)
{
    conditionspage* page = conditions_shown(frame);
    return page ? page->controls_for_tests().damages : nullptr;
}

// Waits until the conditions page in view has its part-number rows (the
// maker's server answered); false when none came.
inline bool wait_conditions_loaded(const mainframe& frame)
{
    return testing_support::wait_until([&] {
        conditionspage* page = conditions_shown(frame);
        return page && page->loaded();
    });
}

// Fills the first item-specifics row of the conditions page in view with
// `name` and `value`, and presses its button that adds the row to the MPN
// database.
inline void add_first_row_to_mpn_database(const mainframe& frame, const wxString& name, const wxString& value)
{
    conditionspage* page = conditions_shown(frame);
    ASSERT_NE(page, nullptr);
    wxSizer* grid = page->controls_for_tests().specifics;
    ASSERT_GE(grid->GetItemCount(), 3u);
    auto* name_box = dynamic_cast<wxComboBox*>(grid->GetItem(std::size_t(0))->GetWindow());
    auto* value_box = dynamic_cast<wxComboBox*>(grid->GetItem(std::size_t(1))->GetWindow());
    wxWindow* save = grid->GetItem(std::size_t(2))->GetWindow();
    ASSERT_TRUE(name_box && value_box && save);
    name_box->ChangeValue(name);
    value_box->ChangeValue(value);
    wxCommandEvent press(wxEVT_BUTTON, save->GetId());
    press.SetEventObject(save);
    save->ProcessWindowEvent(press);
}
