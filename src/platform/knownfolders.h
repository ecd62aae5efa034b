#pragma once
// The user's folders: My Pictures, Documents and Desktop from the XDG user
// directories, Application Data from XDG_DATA_HOME, and the program's own
// picture folders under My Pictures. Paths are UTF-8 (as the file system
// gives them), without a trailing slash. None of the lookups creates a folder.
#include <string>
#include <string_view>

namespace platform {

// The home folder: $HOME, else the password database, else "/".
std::string home_folder();

// XDG user directories. Each one is taken from the environment variable
// (XDG_PICTURES_DIR, XDG_DOCUMENTS_DIR, XDG_DESKTOP_DIR) when it holds an
// absolute path, else from $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when
// unset), else $HOME/Pictures, $HOME/Documents, $HOME/Desktop.
std::string pictures_folder();    // My Pictures
std::string documents_folder();   // Documents
std::string desktop_folder();     // Desktop

// Application Data: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share.
std::string app_data_folder();

// "Partwright Photos" under My Pictures: captured and received photos; the
// listing's current directory.
std::string photos_folder();
// "Partwright Images" under My Pictures: part pictures and cached server
// pictures.
std::string images_folder();

// Creates the folder and every missing folder above it. True when the path
// is a folder afterwards (an existing folder is fine).
bool create_folders(const std::string& path);

// Creates the photos folder when missing and makes it the process's current
// directory. True on success; on failure the current directory is unchanged.
bool enter_photos_folder();

// Joins a folder and a name with one '/' between them.
std::string join_path(std::string_view folder, std::string_view name);

// Reduces outside text to a name that stays inside its folder: '/', '\\'
// and NUL become '_'; an empty name, "." and ".." become "_".
std::string safe_file_name(std::string_view text);

}
