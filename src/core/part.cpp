/*
 * Gives each part a record number unique within the process, and defines its identity hash and its
 * order by lower-cased title.
 */
#include "core/part.h"

#include "core/identityhash.h"
#include "core/textutil.h"

#include <atomic>

std::uint64_t part::new_record()
{
    // Atomic so that templates made on different threads still get distinct numbers; the first is
    // 1.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

part::part() : record(new_record())
{
    domestic.flat = true;
    international.flat = false;
}

std::uint32_t part::hash() const
{
    return identity_hash(title) + identity_hash(group) + identity_hash(listing_title) + identity_hash(category) +
           (builtin ? 1u : 0u);
}

bool part::operator<(const part& other) const
{
    return title.Lower().compare(other.title.Lower()) < 0;
}

wxArrayString part::get_groups() const
{
    return split_list(group);
}
