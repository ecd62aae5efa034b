#pragma once
// The catalogue's lists for a window's work, without a wait on the GUI
// thread: a list at hand is given at once; one that must be downloaded first
// (or that another thread is downloading) is loaded off the GUI thread, the
// busy cursor showing meanwhile, and given only while the owner lives
// (platform/offthread.h). A load that failed goes to `failed` (when given and
// the owner lives), else it is told once by the one failure path: an outage
// by its notice, anything else as the "Exception" message; the work then is
// not done. The GUI thread never waits for a list otherwise: get_parts,
// get_models and get_tag_list refuse it there.
//
// What `then` needs of the list it reads again itself (the lists may change
// while a load runs: a save rolled back, another page's edit); after a loop
// of its own (a dialog, a popup menu) it asks again, through these. A reset
// of the catalogue between a load and its outcome drops the list again:
// it is then loaded once more before `then` runs, which so finds it at hand.
//
// GUI thread. A null owner: the work belongs to the application.
#include "core/model.h"
#include "core/part.h"
#include "core/taglists.h"
#include "platform/offthread.h"

#include <functional>
#include <string>
#include <vector>

class wxWindow;

using catalogue_failure = std::function<void(const std::string& error)>;

// The part templates (get_parts): a copy for `then`; what it changes it
// changes in get_parts(false), which is at hand meanwhile.
void with_parts(wxWindow* owner, std::function<void(std::vector<part>& parts)> then, catalogue_failure failed = {},
                platform::off_thread_options options = {.busy_cursor = true});

// The vehicle models (get_models): a copy for `then`.
void with_models(wxWindow* owner, std::function<void(std::vector<model>& models)> then,
                 catalogue_failure failed = {}, platform::off_thread_options options = {.busy_cursor = true});

// The condition, damage and tag lists (get_condition_lists: a list that
// cannot be loaded is a failure, for `failed`).
void with_condition_lists(wxWindow* owner, std::function<void(condition_lists& lists)> then,
                          catalogue_failure failed = {},
                          platform::off_thread_options options = {.busy_cursor = true});

// One of the three by its name, as get_list_named gives it: a download that
// failed goes to the failure path, and `then` does not run.
void with_tag_list(wxWindow* owner, const std::string& name, std::function<void(std::vector<tag>& list)> then,
                   catalogue_failure failed = {}, platform::off_thread_options options = {.busy_cursor = true});
