#pragma once
// The process-wide catalogue caches and their locks.
//
// Lock order: modellock, then partlock, then taglock. Whoever holds more than
// one takes them in this order; the locks are recursive.
#include "core/model.h"
#include "core/part.h"
#include "core/tag.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The vehicle models, filled by get_models (guarded by modellock).
std::recursive_mutex& modellock();
std::vector<model>& modellist();

// The part templates, filled by the part store (guarded by partlock).
std::recursive_mutex& partlock();
std::vector<part>& partlist();

// Whether the list was read (from the server or the older catalogue) since
// the program began or the catalogue was reset: an empty list read is the
// seller's, not one still to download. Guarded by the list's lock.
bool& models_read();
bool& parts_read();

// The condition, tag and damage lists by name ("conditions", "tags",
// "damages"), filled by get_tag_list (guarded by taglock).
std::recursive_mutex& taglock();
std::map<std::string, std::vector<tag>>& taglists();

// How many times the catalogue was reset (reset_database counts it, under the
// three locks). A download that runs without its list's lock keeps what it
// read only when no reset came meanwhile: the server's lists may have changed
// with the reset.
std::atomic<unsigned>& catalogue_reset_count();
