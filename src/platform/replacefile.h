#pragma once
// Writing a file so that it is never found half written.
#include <functional>
#include <string>

namespace platform {

// Replaces the file at `path` through a temporary file in the same folder
// (named with the same extension): `write` gets the temporary path and
// returns true when it wrote it whole; then the temporary file is flushed
// to disk, renamed over `path`, and the folder flushed (sync_folder_of). When writing or renaming fails the
// temporary file is removed and `path` is as it was. False then, with the
// reason in *error when given.
bool replace_file(const std::string& path, const std::function<bool(const std::string& temp)>& write,
                  std::string* error = nullptr);

// Flushes the folder that holds `path` to disk, so that a rename into it
// outlasts a power cut (without it the folder may come back naming the old
// file). False when the folder cannot be opened or flushed.
bool sync_folder_of(const std::string& path);

}
