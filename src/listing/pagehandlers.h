#pragma once
// Helpers of the listing page's small handlers that other pages use.
#include <wx/string.h>

#include <string>
#include <vector>

struct tag;

// Keeps the entries that the "Show" mask lets through (hidden 0x20, built-in
// 0x08, the user's own 0x10), in order.
void filter_tags(std::vector<tag>& tags, int show);

// Appends the word (as UTF-8) to a space-separated text; an empty word adds
// nothing.
void append_word(wxString word, std::string& text);
