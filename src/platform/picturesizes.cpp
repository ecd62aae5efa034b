// The sizes of picturedecode.h, which the picture engine's module uses too
// (it is built with this file of its own).
#include "platform/picturedecode.h"

#include <algorithm>
#include <cstdint>

namespace platform {

wxSize picture_header::upright() const
{
    const bool sideways = orientation >= 5 && orientation <= 8;
    return sideways ? wxSize(stored.y, stored.x) : stored;
}

wxSize size_fitted_within(wxSize size, wxSize box)
{
    if (size.x <= box.x && size.y <= box.y)
        return size;
    // The smaller of the two scales, compared without rounding.
    if (std::int64_t(box.x) * size.y <= std::int64_t(box.y) * size.x)
        return wxSize(box.x, std::max(1, int(std::int64_t(size.y) * box.x / size.x)));
    return wxSize(std::max(1, int(std::int64_t(size.x) * box.y / size.y)), box.y);
}

}
