#pragma once
// The folder of a store's upload copies (copiesahead.h) in the temporary
// folder, held by its program while it runs: a lock on a file in it, which
// the system lets go when the program ends however it ends. A start
// removes the folders that ended programs left behind (killed, crashed),
// never a running program's.
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace copies_ahead {

class copies_folder {
public:
    // A new folder in `temp_folder`, held; null when none can be made.
    static std::shared_ptr<copies_folder> make(const wxString& temp_folder);
    // Removes the folder (what is still in it stays, with the folder).
    ~copies_folder();
    copies_folder(const copies_folder&) = delete;
    copies_folder& operator=(const copies_folder&) = delete;

    const std::string& path() const { return path_; }
    // False once removed under the program (the temporary folder cleaned).
    bool exists() const;
    // A new name for a copy in it with that extension. Under its store's
    // lock.
    wxString new_file(const wxString& extension);

private:
    copies_folder(std::string path, int lock) : path_(std::move(path)), lock_(lock) {}
    std::string path_;
    int lock_;
    std::uint64_t files_ = 0;
};

// Removes the copies' folders in `temp_folder` that are this user's and
// whose program has ended (none holds its lock). Not on the GUI thread.
void remove_left_folders(const wxString& temp_folder);

}
