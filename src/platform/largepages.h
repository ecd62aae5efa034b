#pragma once
// Large buffers filled once (a camera picture decoded whole, a picture's
// request body) backed by the system's large pages: where the first touch
// of each small page is dear (a virtual machine), filling 72 MB page by page
// costs as long as decoding the picture, and 2 MB pages cost a fraction of
// that. Any thread.
#include <cstddef>

namespace platform {

inline constexpr std::size_t large_page_size = std::size_t(2) << 20;

// Asks for the whole large pages within [data, data + size) to be large
// pages when they are first touched: a hint, which changes nothing where the
// system does not offer them. Call it before the buffer is filled.
void prefer_large_pages(void* data, std::size_t size);

}
