#pragma once
// The choices behind the part template editor's list choosers (tag groups,
// default condition, groups, variations), without the dialogs.
#include "core/part.h"
#include "core/tag.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <array>
#include <vector>

// Joins items with the separator so that split_list gives them back: a ","
// or "\" inside an item is written with a backslash before it.
wxString join_list(const wxArrayString& items, const wxString& separator);

// The tag-group columns: the distinct groups of the conditions, the tags and
// the damages, each column in ascending (case-sensitive) order.
std::array<std::vector<wxString>, 3> tag_group_columns(const std::vector<tag>& conditions,
                                                       const std::vector<tag>& tags,
                                                       const std::vector<tag>& damages);

// The condition pre-selected for a template's default condition: the last
// title that occurs in it, else the first (0).
int default_condition_choice(const std::vector<wxString>& titles, const wxString& current);

// The groups chooser: "*" and then, in ascending order, the Group box's text
// (unless empty or "*") and every group of the templates.
std::vector<wxString> group_choices(const wxString& box_text, const std::vector<part>& parts);

// The Group box's text for a selection: "*" when it is among them, else the
// selected groups joined with ", " (escaped as join_list does).
wxString groups_box_text(const wxArrayString& selected);

// The variations chooser: every other template's title (not the template's
// own), distinct and in ascending order.
std::vector<wxString> variation_choices(const std::vector<part>& parts, const wxString& own_title);

// Indexes of the choices pre-selected for a variations text: for each of its
// items in order, the first choice equal to it; items naming no choice are
// skipped.
std::vector<int> variation_selection(const std::vector<wxString>& choices, const wxString& variations);
