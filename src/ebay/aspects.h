#pragma once
// Item aspects (item specifics with their suggested values) of a category,
// from Taxonomy get_item_aspects_for_category of tree 100, kept in a
// process-wide cache so that each category is asked for at most once while
// its answer is good.
#include "platform/httprequest.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ebay {

// Aspect name to its suggested values in eBay's order.
using aspectmap = std::map<std::string, std::vector<std::string>>;

// The aspects of a category. The cache lock is held only to look and to
// store, never across a request or while done runs.
// - Cached: done (when set) is called at once on this thread; the map is returned.
// - Not cached, without done: asked synchronously, cached and returned.
//   Another status than 2xx throws "Failed to get category specifics:
//   <status> <text>" and caches nothing. Two threads that miss together
//   both ask; the later answer is kept.
// - Not cached, with done: asked asynchronously and an empty map is returned
//   at once; until the answer arrives further calls for the category get an
//   empty map. done runs on a network thread with the parsed map once it is
//   cached. A failed request (transfer, status or reply) removes the empty
//   entry so the next call asks again; done is then not called.
aspectmap get_aspects(const char* token, unsigned category_id,
                      std::function<void(const aspectmap&)> done = {});

// Tests: forgets every cached category.
void forget_aspects_for_tests();

// Reads a reply: every element of "aspects" with "aspectValues" maps its
// "localizedAspectName" to the "localizedValue"s; elements without
// "aspectValues" are left out; a repeated name keeps the later list.
aspectmap parse_aspects(const std::string& reply);

// The completion of the asynchronous request (network thread).
void on_aspects(HttpRequest* request, const std::string& reply, unsigned category_id,
                const std::function<void(const aspectmap&)>& done);

}
