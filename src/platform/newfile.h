#pragma once
// Files received from devices (cameras, phones): a safe base name taken from
// the name the device gives, and a new file that never replaces another.
#include <string>
#include <string_view>

namespace platform {

// The last segment of a file name or address path given by a device: any
// query or fragment dropped, '\\' taken as a separator too, NUL replaced.
// An empty result, "." or ".." gives `fallback`.
std::string base_file_name(std::string_view text, std::string_view fallback = "picture.jpg");

// The n-th candidate for a name: the name itself for n <= 1, else
// "stem (n).ext" ("IMG_1.JPG" -> "IMG_1 (2).JPG").
std::string numbered_file_name(std::string_view name, int n);

// Creates a file in `folder` under `name`, or the first numbered name that is
// free, and writes `bytes` into it. Returns its full path; empty when it
// could not be written (nothing is left behind then).
std::string write_new_file(const std::string& folder, const std::string& name, std::string_view bytes);

}
