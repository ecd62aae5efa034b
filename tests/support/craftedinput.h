#pragma once
// Inputs built by code at the sizes real input has, for the tests that show
// a reader of outside input holds against crafted ones: a head, a piece
// repeated until the input has the size asked for, and a tail.
#include <cstddef>
#include <string>

namespace testing_support {

// The sizes each crafted input is tried at.
inline constexpr std::size_t crafted_sizes[] = {16 * 1024, 64 * 1024, 256 * 1024};

inline std::string crafted(const std::string& head, const std::string& piece, std::size_t bytes,
                           const std::string& tail = "")
{
    std::string out = head;
    out.reserve(bytes + piece.size() + tail.size());
    while (out.size() + piece.size() + tail.size() <= bytes)
        out += piece;
    return out + tail;
}

}
