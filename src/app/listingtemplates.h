#pragma once
// The ten listing templates that come with the program, in the folder
// "templates" beside it. The first-run template picker and the template
// chooser of the Settings dialog show them as a gallery of two columns of
// five: indexes 0 to 4 are the left column from top to bottom, 5 to 9 the
// right column.
#include <string>

inline constexpr int listing_template_count = 10;

// "black_carbon.html" ... "blueprint.html", by index.
extern const char* const listing_template_files[listing_template_count];

// The folder "templates" beside the running program.
std::string listing_templates_folder();

// The whole file read as text: each CR LF pair becomes one LF, everything else
// is kept byte for byte. Empty when the file cannot be opened.
std::string read_listing_template(const std::string& path);
