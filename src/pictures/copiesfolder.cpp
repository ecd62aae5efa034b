#include "pictures/copiesfolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace copies_ahead {

namespace {

// The folders are named so in the temporary folder; each holds the lock
// file of its program, and the copies.
constexpr const char* folder_prefix = "partwright-copies-";
constexpr const char* lock_name = "running";
constexpr const char* copy_prefix = "copy-";

}

std::shared_ptr<copies_folder> copies_folder::make(const wxString& temp_folder)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string path = (temp_folder + "/" + folder_prefix + "XXXXXX").utf8_string();
        if (!::mkdtemp(path.data()))
            return nullptr;
        const int lock =
            ::open((path + "/" + lock_name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock < 0) {
            ::rmdir(path.c_str());
            return nullptr;
        }
        // Another program's start may have taken the new folder for left
        // behind before it was locked (and removes it): a new one then.
        struct stat st {};
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0 && ::fstat(lock, &st) == 0 && st.st_nlink > 0)
            return std::shared_ptr<copies_folder>(new copies_folder(std::move(path), lock));
        ::close(lock);
    }
    return nullptr;
}

copies_folder::~copies_folder()
{
    ::unlink((path_ + "/" + lock_name).c_str());
    ::rmdir(path_.c_str());
    ::close(lock_);
}

bool copies_folder::exists() const
{
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

wxString copies_folder::new_file(const wxString& extension)
{
    return wxString::FromUTF8(path_) + "/" + copy_prefix + std::to_string(++files_) + "." + extension;
}

void remove_left_folders(const wxString& temp_folder)
{
    namespace fs = std::filesystem;
    std::error_code failed;
    for (fs::directory_iterator it(temp_folder.utf8_string(), failed), end; !failed && it != end;
         it.increment(failed)) {
        const fs::path folder = it->path();
        if (folder.filename().string().rfind(folder_prefix, 0) != 0)
            continue;
        // This user's folder, no link to one elsewhere, holding the lock
        // file of its program.
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const int lock = ::open((folder / lock_name).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (lock < 0)
            continue;
        // Its program runs while it holds the lock.
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ignored;
            for (fs::directory_iterator file(folder, ignored), last; !ignored && file != last;
                 file.increment(ignored)) {
                const std::string name = file->path().filename().string();
                if (name.rfind(copy_prefix, 0) == 0 || name == lock_name)
                    ::unlink(file->path().c_str());
            }
            ::rmdir(folder.c_str());
        }
        ::close(lock);
    }
}

}
