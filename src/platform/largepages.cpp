/*
 * Rounds the buffer inward to whole 2 MB boundaries and asks for that span to be backed by large
 * pages through madvise; its result is ignored.
 */
#include "platform/largepages.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

void prefer_large_pages(void* data, std::size_t size)
{
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(data);
    // For a buffer starting 1 MB past a boundary with 5 MB length, first is 2 MB and end is 6 MB:
    // two whole large pages.
    const std::uintptr_t first = (start + large_page_size - 1) / large_page_size * large_page_size;
    const std::uintptr_t end = (start + size) / large_page_size * large_page_size;
    if (data && end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}
