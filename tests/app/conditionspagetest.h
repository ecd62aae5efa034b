#pragma once
// The conditions page in view of a main window, for tests.
#include "app/conditionspage.h"
#include "app/mainframe.h"

// Null when another page (or none) is in view.
inline conditionspage* conditions_shown(const mainframe& frame)
{
    return dynamic_cast<conditionspage*>(frame.page_in_view());
}

// The page's lists; null when the conditions page is not in view.
inline checklist* conditions_list_of(const mainframe& frame)
{
    conditionspage* page = conditions_shown(frame);
    return page ? page->conditions_list() : nullptr;
}
inline checklist* tags_list_of(const mainframe& frame)
{
    conditionspage* page = conditions_shown(frame);
    return page ? page->tags_list() : nullptr;
}
inline checklist* damages_list_of(const mainframe& frame)
{
    conditionspage* page = conditions_shown(frame);
    return page ? page->damages_list() : nullptr;
}
