#pragma once
// A condition, tag or damage list as the maker's server keeps it.
#include "core/tag.h"

#include <string>
#include <string_view>
#include <vector>

// The list array in its fixed byte layout, every text escaped.
std::string write_tag_list_json(const std::vector<tag>& list);

// Reads a list array. Throws the parser's exception for a text that is not
// JSON and catalogue_format_error for a missing or mistyped member.
std::vector<tag> read_tag_list_json(std::string_view text);
