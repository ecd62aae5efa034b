#pragma once
// The decisions of the listing-template chooser apart from its window: the
// gallery page with its pictures, and the template a click report picks.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The gallery page (HTML resource 107) with every occurrence of each setup
// picture's path replaced by address(png id); other text is left alone.
std::string gallery_page(std::string page, const std::function<std::string(int png)>& address);

// A PNG resource as a "data:image/png;base64,..." address.
std::string png_data_address(int png);

// The template that the gallery's title "x,y" picks, read from folder
// (read_listing_template); nothing when the title is not a click on one of
// the ten templates. Throws std::runtime_error "Failed to read the template
// <path>." when the file cannot be read or is empty.
std::optional<std::string> template_for_title(std::string_view title, const std::string& folder);
