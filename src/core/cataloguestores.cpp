#include "core/cataloguestores.h"

// The caches are never destroyed, so that a worker or completion still
// running while the process ends never meets a destroyed store.

std::recursive_mutex& modellock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

std::vector<model>& modellist()
{
    static auto* list = new std::vector<model>;
    return *list;
}

std::recursive_mutex& partlock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

std::vector<part>& partlist()
{
    static auto* list = new std::vector<part>;
    return *list;
}

std::recursive_mutex& taglock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

std::map<std::string, std::vector<tag>>& taglists()
{
    static auto* lists = new std::map<std::string, std::vector<tag>>;
    return *lists;
}
