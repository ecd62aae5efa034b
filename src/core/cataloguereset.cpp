/*
 * Empties the three caches while holding their locks in the fixed models, parts, tags order, then
 * counts the reset.
 */
#include "core/cataloguereset.h"

#include "core/cataloguestores.h"

void reset_database()
{
    auto models = model_store().locked();
    auto parts = part_store().locked();
    auto tags = tag_store().locked();
    *models = {};
    *parts = {};
    tags->clear();
    ++catalogue_reset_count();
}
