/*
 * Computes how much of a user's additions still stands, and formats that as the user's summary
 * line.
 */
#include "editors/contributors.h"

#include <algorithm>
#include <cstdint>

int contribution_percent(int added, int deleted)
{
    if (deleted == 0)
        return 100;
    if (added <= 0)
        return 0;
    // 64-bit math keeps added * 100 from overflowing; added 4, deleted 1 gives 300 / 4 = 75.
    const std::int64_t percent = (std::int64_t(added) - deleted) * 100 / added;
    return static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100));
}

std::string user_summary(int id, const std::map<int, user>& users)
{
    user u;
    if (auto it = users.find(id); it != users.end())
        u = it->second;
    return u.username + " " + std::to_string(u.added) + " (" + std::to_string(contribution_percent(u.added, u.deleted)) +
           "%)";
}
