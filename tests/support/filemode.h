#pragma once
// The permission bits of a file (0 when it cannot be read).
#include <sys/stat.h>

#include <string>

namespace testing_support {

inline unsigned mode_of(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

}
