#include "core/cataloguereset.h"

#include "core/cataloguestores.h"

void reset_database()
{
    std::lock_guard models(modellock());
    std::lock_guard parts(partlock());
    std::lock_guard tags(taglock());
    modellist().clear();
    models_read() = false;
    partlist().clear();
    parts_read() = false;
    taglists().clear();
    ++catalogue_reset_count();
}
