#pragma once
// Identity hashes of catalogue records: FNV-1a 32-bit over the UTF-8 bytes of
// a text. A list keeps a record's hash and finds the record again by it.
#include <wx/string.h>

#include <cstdint>
#include <string_view>

constexpr std::uint32_t identity_hash_basis = 0x811c9dc5u;

constexpr std::uint32_t identity_hash(std::string_view utf8)
{
    std::uint32_t h = identity_hash_basis;
    for (unsigned char c : utf8) {
        h ^= c;
        h *= 0x01000193u;
    }
    return h;
}

inline std::uint32_t identity_hash(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return identity_hash(std::string_view(utf8.data(), utf8.length()));
}
