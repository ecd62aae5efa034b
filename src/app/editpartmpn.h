#pragma once
// "&MPN..." of the parts list's menu (partsmenu.h). GUI thread.
#include "core/part.h"

struct page_context;

// "&MPN...": the MPN editor on the template's entry for the session's model
// line and the year of the setting "Year" (nothing without a chosen line).
void edit_part_mpn(const page_context& ctx, part& p);
