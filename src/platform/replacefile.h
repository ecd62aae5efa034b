#pragma once
// Writing a file so that it is never found half written.
#include <functional>
#include <string>

namespace platform {

// Replaces the file at `path` through a temporary file in the same folder
// (named with the same extension): `write` gets the temporary path and
// returns true when it wrote it whole; then the temporary file is flushed
// to disk and renamed over `path`. When writing or renaming fails the
// temporary file is removed and `path` is as it was. False then, with the
// reason in *error when given.
bool replace_file(const std::string& path, const std::function<bool(const std::string& temp)>& write,
                  std::string* error = nullptr);

}
