#pragma once
// The condition, tag and damage lists, kept on the maker's server as
// "/conditions.json", "/tags.json" and "/damages.json" and cached in taglists
// (cataloguestores.h). While the older catalogue (settings key "Tags") holds
// a list of a kind, that list is used instead (letters "C", "T" and "D").
#include "core/tag.h"

#include <wx/string.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The list the seller last asked for while its saves are on their way to the
// server (queue_tag_list_save); else the older list of its letter when it
// holds entries, else the server list.
std::vector<tag> get_conditions();
std::vector<tag> get_tags();
std::vector<tag> get_damages();

// get_conditions, get_tags or get_damages by the list's name ("conditions",
// "tags"; any other name is the damages).
std::vector<tag> get_list_named(const std::string& name);
// What get_list_named gives when it can be had without asking the server;
// nothing when it must be downloaded. Never waits for the server. Any thread.
std::optional<std::vector<tag>> list_named_at_hand(const std::string& name);

// The three lists of the conditions page.
struct condition_lists {
    std::vector<tag> conditions;
    std::vector<tag> damages;
    std::vector<tag> tags;
};

// The three as get_conditions, get_damages and get_tags give them, when each
// can be had without asking the server; nothing when one must be downloaded
// (get_condition_lists, off the GUI thread). Never waits for the server. Any
// thread.
std::optional<condition_lists> condition_lists_at_hand();
// The three, each downloaded when it is not at hand; a list that cannot be
// loaded throws what went wrong, for the caller to tell. Not on the GUI
// thread.
condition_lists get_condition_lists();

// The list of that name the seller last asked for while its saves are on
// their way; else a copy of the server list of that name, downloaded (and sorted by title)
// when it is not cached. A failed download throws, and caches nothing, for
// its caller to tell: platform::unreachable_error when the server cannot be
// reached (told once by the outage place), else the failure in the seller's
// words; so does a reply that is not a whole list. One download at a time;
// the tags' lock is not held while the server is asked. On the GUI thread only a
// list at hand is given: a download there is refused
// (platform::refuse_wait_on_gui_thread); a window takes the lists through
// with_condition_lists (catalogueforwindow.h).
std::vector<tag> get_tag_list(const char* name);

// The older list of that letter, sorted by title.
std::vector<tag> read_registry_tags(const char* letter);

// Posts the list to the server; once the server has answered "ok", it becomes
// the cached list of that name (in the given order) and the older list of
// that kind is removed. Throws std::runtime_error "Failed to save <name>:
// <reply>" for any other reply, and what the request throws (the cached and
// the older list then stay as they were).
// Synchronous, for the move of the older catalogue, which runs before the
// seller changes any list.
void save_tag_list(const wxString& name, const std::vector<tag>& list);

// The seller's change of a list: the list becomes the pending copy (what
// get_tag_list and the getters below return) and its save is queued behind
// the earlier saves of that list (core/savequeue.h). Once the server answered
// "ok" it is the cached list and the older list of that kind is removed; any
// other reply is shown ("Failed to save <name>: <reply>", with the later
// changes that were dropped), and the list goes back to the cached one.
// after: on the queue's thread once the save was taken or not.
void queue_tag_list_save(const std::string& name, std::vector<tag> list, std::function<void(bool taken)> after = {});
void save_conditions(const std::vector<tag>& list);
void save_tags(const std::vector<tag>& list);
void save_damages(const std::vector<tag>& list);
