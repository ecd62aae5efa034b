#pragma once
// A library of the system opened on its first use instead of at every start
// (the network's and the printing system's, each with the dozen libraries it
// brings): a start then loads and links only what the first window needs.
// Its functions are looked up once, by name; the library is never closed.
#include <stdexcept>
#include <string>

namespace platform {

// The library could not be opened or lacks a function: the loader's reason.
class system_library_missing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class system_library {
public:
    // Opens the library by its file name ("libcurl.so.4"); its symbols stay
    // out of the program's global scope. Throws system_library_missing.
    explicit system_library(const char* file);

    // The library's function of that name, as a pointer of type F; throws
    // system_library_missing when it has none.
    template <class F>
    F function(const char* name) const
    {
        return reinterpret_cast<F>(symbol(name));
    }

private:
    void* symbol(const char* name) const;

    std::string file_;
    void* handle_ = nullptr;
};

}
