#pragma once
// Small text helpers of the platform layer: ASCII-only case folding for names
// spelled in ASCII (settings value names, HTML tag names, file names of
// replies), the same in every locale; and the optional error out-parameter.
#include <string>

namespace platform {

inline char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Stores text in *error when error is not null (the optional error out-parameter).
inline void set_error(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

}
