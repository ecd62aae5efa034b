/*
 * Combines a tag's title hash, group hash and builtin flag into one sum.
 */
#include "core/tag.h"

#include "core/identityhash.h"

std::uint32_t tag::hash() const
{
    return identity_hash(title) + identity_hash(group) + (builtin ? 1u : 0u);
}
