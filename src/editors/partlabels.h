#pragma once
// Texts the part template editor shows for a template's fields, and the
// reverse for the category button.
#include "core/money.h"
#include "ebay/categories.h"

#include <wx/string.h>

// A text of 33 characters or more becomes its first 33 characters and "...";
// a shorter text is returned as it is.
wxString shorten_label(const wxString& text);

// The name with every "&" doubled (a button then shows it literally), then
// " (<id>)": "Brakes & Hubs", 33564 -> "Brakes && Hubs (33564)".
wxString escape_category_label(const wxString& name, unsigned id);

// The label of the category button for a category field: the field's leading
// decimal number looked up among the child categories of the tree (parents,
// then children, in ascending id order); the first hit gives
// escape_category_label of it. The text itself when no category has that id.
wxString category_label_of(const wxString& category, const categorytree& tree);

// The reverse: the id (decimal) of the first category, in the same order,
// whose escape_category_label equals the label; the label itself otherwise.
wxString category_text_of(const wxString& label, const categorytree& tree);

// Empty for 0, else the amount as the seller sees it (money_shown: 12.5 ->
// "12.50", 1500000 -> "1500000.00").
wxString price_text(money value);

// Empty for 0, else the decimal number.
wxString number_text(int value);
