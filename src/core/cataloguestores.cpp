#include "core/cataloguestores.h"

// The caches are never destroyed, so that a worker or completion still
// running while the process ends never meets a destroyed store.

catalogue_store<catalogue_list<model>>& model_store()
{
    static auto* store = new catalogue_store<catalogue_list<model>>;
    return *store;
}

catalogue_store<catalogue_list<part>>& part_store()
{
    static auto* store = new catalogue_store<catalogue_list<part>>;
    return *store;
}

catalogue_store<std::map<std::string, std::vector<tag>>>& tag_store()
{
    static auto* store = new catalogue_store<std::map<std::string, std::vector<tag>>>;
    return *store;
}

std::atomic<unsigned>& catalogue_reset_count()
{
    static std::atomic<unsigned> resets{0};
    return resets;
}
