#pragma once
// Who contributed a row or a picture of an MPN entry, as the MPN editor
// shows it: "name added (percent%)".
#include "core/user.h"

#include <map>
#include <string>

// The share of a user's additions that stands: 100 when nothing was deleted,
// otherwise (added - deleted) * 100 / added rounded down, kept within 0 to
// 100; 0 when nothing was added but something was deleted.
int contribution_percent(int added, int deleted);

// "<name> <added> (<percent>%)"; a user id the list does not hold counts as
// an empty name with both counts 0: " 0 (100%)".
std::string user_summary(int id, const std::map<int, user>& users);
