#include "core/cataloguestores.h"

#include "core/guarded.h"

#include <atomic>

// The caches are never destroyed, so that a worker or completion still
// running while the process ends never meets a destroyed store. Their
// callers take the lock by hand (several stores in one lock order), so the
// stores hand out their mutex and value apart.

namespace {

guarded<std::vector<model>, std::recursive_mutex>& models()
{
    static auto* store = new guarded<std::vector<model>, std::recursive_mutex>;
    return *store;
}

guarded<std::vector<part>, std::recursive_mutex>& parts()
{
    static auto* store = new guarded<std::vector<part>, std::recursive_mutex>;
    return *store;
}

guarded<std::map<std::string, std::vector<tag>>, std::recursive_mutex>& tags()
{
    static auto* store = new guarded<std::map<std::string, std::vector<tag>>, std::recursive_mutex>;
    return *store;
}

}

std::recursive_mutex& modellock()
{
    return models().mutex();
}

std::vector<model>& modellist()
{
    return models().unguarded();
}

std::recursive_mutex& partlock()
{
    return parts().mutex();
}

std::vector<part>& partlist()
{
    return parts().unguarded();
}

bool& models_read()
{
    static bool read = false;
    return read;
}

bool& parts_read()
{
    static bool read = false;
    return read;
}

std::recursive_mutex& taglock()
{
    return tags().mutex();
}

std::map<std::string, std::vector<tag>>& taglists()
{
    return tags().unguarded();
}

std::atomic<unsigned>& catalogue_reset_count()
{
    static std::atomic<unsigned> resets{0};
    return resets;
}
