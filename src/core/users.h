#pragma once
// The users of the maker's server ("/api/users/"), whose names the MPN
// editor shows beside what they contributed. Downloaded in the background
// when the main window is built.
#include "core/user.h"

#include <map>
#include <string>
#include <string_view>

class HttpRequest;

// A copy of the users by id. prefetch true starts the background download
// (once: later calls start nothing) and returns the list as it is now; it
// tells nothing but an outage. prefetch false waits for the background
// download when one was started; when it brought no list (none was started,
// or it failed), the users are downloaded there and then, and what fails is
// thrown (an outage as platform::unreachable_error): a failure is never a
// server without users. Nothing of a failed download is kept: the next call
// downloads again. A prefetch whose request cannot be made throws, and
// waiters are released. prefetch false: not on the GUI thread.
std::map<int, user> get_users(bool prefetch);

// Completion of the background download (the gate opens once it returns).
void on_users_loaded(HttpRequest* request, const std::string& reply);

// Reads the users reply: an array of {"username", "added", "deleted", "id"};
// a later element with the same id replaces an earlier one. Throws the
// parser's exception or catalogue_format_error.
std::map<int, user> read_users_json(std::string_view text);

// Forgets the list and the download (waits for a running download first).
void reset_users_for_tests();
