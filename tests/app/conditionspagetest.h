#pragma once
// The conditions page in view of a main window, for tests.
#include "app/conditionspage.h"
#include "app/mainframe.h"
#include "support/guitest.h"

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
