#pragma once
// The process-wide catalogue caches, each a value with its lock
// (platform/guarded.h): reached only through a handle that holds the lock.
//
// Lock order: the models, then the parts, then the tags. Whoever holds more
// than one takes them in this order; the locks are recursive.
#include "platform/guarded.h"
#include "core/model.h"
#include "core/part.h"
#include "core/tag.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

template <class T>
using catalogue_store = guarded<T, std::recursive_mutex>;

// A list and whether it was read (from the server or the older catalogue)
// since the program began or the catalogue was reset: an empty list read is
// the seller's, not one still to download.
template <class T>
struct catalogue_list {
    std::vector<T> list;
    bool read = false;
};

// The vehicle models, filled by get_models.
catalogue_store<catalogue_list<model>>& model_store();

// The part templates, filled by the part store.
catalogue_store<catalogue_list<part>>& part_store();

// The condition, tag and damage lists by name ("conditions", "tags",
// "damages"), filled by get_tag_list.
catalogue_store<std::map<std::string, std::vector<tag>>>& tag_store();

// How many times the catalogue was reset (reset_database counts it, under the
// three locks). A download that runs without its list's lock keeps what it
// read only when no reset came meanwhile: the server's lists may have changed
// with the reset.
std::atomic<unsigned>& catalogue_reset_count();
