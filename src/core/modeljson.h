#pragma once
// The vehicle models as the maker's server keeps them ("/models.json").
#include "core/model.h"

#include <string>
#include <string_view>
#include <vector>

// The models array in its fixed byte layout, every text escaped.
std::string write_models_json(const std::vector<model>& models);

// Reads a models array. Throws the parser's exception for a text that is not
// JSON and catalogue_format_error for a missing or mistyped member.
std::vector<model> read_models_json(std::string_view text);
