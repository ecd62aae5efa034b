/*
 * Finds the user's folders on a POSIX system. Home comes from HOME or the password database. The
 * pictures, documents and desktop folders come from an environment variable of the XDG name, else
 * the user-dirs.dirs file under the configuration folder, else a fixed name under home. The
 * program's photo and image folders lie under the pictures folder, and create_folders makes a path
 * level by level.
 */
#include "platform/knownfolders.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string strip_trailing_slashes(std::string path)
{
    // A lone "/" is kept: "/a//" gives "/a", and "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool is_absolute(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// "$HOME/x", "${HOME}/x" or "/abs/x" as an absolute path; empty otherwise.
std::string expand_home(const std::string& value)
{
    for (const char* prefix : {"$HOME", "${HOME}"}) {
        const std::string p(prefix);
        // The prefix must be followed by '/' or nothing, so "$HOMEDIR/x" is refused; with HOME set
        // to /home/u, "$HOME/Bilder" gives "/home/u/Bilder".
        if (value.compare(0, p.size(), p) == 0 && (value.size() == p.size() || value[p.size()] == '/'))
            return strip_trailing_slashes(home_folder() + value.substr(p.size()));
    }
    if (is_absolute(value))
        return strip_trailing_slashes(value);
    return {};
}

std::string config_home()
{
    const std::string v = env("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is ignored.
    if (is_absolute(v))
        return strip_trailing_slashes(v);
    return join_path(home_folder(), ".config");
}

// The value of name in user-dirs.dirs, expanded; empty when absent.
std::string user_dirs_entry(const std::string& name)
{
    std::ifstream in(join_path(config_home(), "user-dirs.dirs"));
    if (!in)
        return {};
    std::string result;
    std::string line;
    while (std::getline(in, line)) {
        std::size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] == '#')
            continue;
        const std::size_t eq = line.find('=', i);
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(i, eq - i);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.pop_back();
        if (key != name)
            continue;
        std::string value;
        std::size_t j = eq + 1;
        // For a quoted value, a backslash takes the next character as it stands, and the value
        // ends at the closing quote or at the end of the line.
        if (j < line.size() && line[j] == '"') {
            for (++j; j < line.size() && line[j] != '"'; ++j) {
                if (line[j] == '\\' && j + 1 < line.size())
                    ++j;
                value += line[j];
            }
        } else {
            value = line.substr(j);
            // For an unquoted value, trailing blanks and the CR of a file with CR LF endings are
            // dropped.
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
                value.pop_back();
        }
        // A later line for the same name wins, as when the file is sourced.
        result = expand_home(value);
    }
    return result;
}

std::string user_dir(const char* name, const char* fallback)
{
    // A variable set in the environment wins over the file, and a value that expand_home refuses
    // counts as unset.
    const std::string from_env = expand_home(env(name));
    if (!from_env.empty())
        return from_env;
    const std::string from_file = user_dirs_entry(name);
    if (!from_file.empty())
        return from_file;
    return join_path(home_folder(), fallback);
}

bool is_folder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}

std::string home_folder()
{
    const std::string h = env("HOME");
    if (!h.empty())
        return strip_trailing_slashes(h);
    // getpwuid_r stores the entry's strings in this buffer; a failure, a missing entry or an empty
    // home all lead to "/".
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0])
        return strip_trailing_slashes(found->pw_dir);
    return "/";
}

std::string pictures_folder()
{
    return user_dir("XDG_PICTURES_DIR", "Pictures");
}

std::string documents_folder()
{
    return user_dir("XDG_DOCUMENTS_DIR", "Documents");
}

std::string desktop_folder()
{
    return user_dir("XDG_DESKTOP_DIR", "Desktop");
}

std::string app_data_folder()
{
    const std::string v = env("XDG_DATA_HOME");
    if (is_absolute(v))
        return strip_trailing_slashes(v);
    return join_path(join_path(home_folder(), ".local"), "share");
}

std::string photos_folder()
{
    return join_path(pictures_folder(), "Partwright Photos");
}

std::string images_folder()
{
    return join_path(pictures_folder(), "Partwright Images");
}

bool create_folders(const std::string& path)
{
    if (path.empty())
        return false;
    if (is_folder(path))
        return true;
    // Create each missing level from the top down.
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        // Starting the search at pos + 1 skips a leading '/'. With "/a/b" the parts are "/a" and
        // then "/a/b", the last taken when find gives npos.
        pos = path.find('/', pos + 1);
        const std::string part = path.substr(0, pos);
        if (part.empty() || part == "/")
            continue;
        // An existing level (EEXIST) is passed over; whether the whole path is a folder is checked
        // once at the end.
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return is_folder(path);
}

bool enter_photos_folder()
{
    const std::string folder = photos_folder();
    // chdir changes the working folder of the whole process, not only of this thread.
    return create_folders(folder) && ::chdir(folder.c_str()) == 0;
}

std::string join_path(std::string_view folder, std::string_view name)
{
    std::string out(folder);
    // join_path("a//", "/b") gives "a/b", join_path("/", "b") gives "/b", and an empty folder
    // gives the name alone.
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    if (out.empty())
        return std::string(name);
    if (out != "/")
        out += '/';
    out += name;
    return out;
}

std::string safe_file_name(std::string_view text)
{
    // The text is replaced whole only when it is empty, "." or ".."; otherwise each '/', backslash
    // and NUL becomes '_'.
    if (text.empty() || text == "." || text == "..")
        return "_";
    std::string out(text);
    for (char& c : out) {
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    }
    return out;
}

}
