/*
 * Keeps the owed shots in command order in a deque. owe and arrived first drop shots whose grace
 * has ended from the front, so a picture pays the oldest shot still within its grace.
 */
#include "pictures/owedshots.h"

#include <algorithm>

void owed_shots::owe(clock::time_point now, std::chrono::milliseconds lifetime)
{
    forget_past_grace(now);
    // Example: a shot at 0 s with lifetime 5 s is waited for until 5 s and paid by a picture until
    // 65 s.
    shots_.push_back({now + lifetime, now + lifetime + late_picture_grace});
}

void owed_shots::not_owed()
{
    if (!shots_.empty())
        shots_.pop_back();
}

void owed_shots::arrived(clock::time_point now)
{
    forget_past_grace(now);
    if (!shots_.empty())
        shots_.pop_front();
}

std::optional<owed_shots::clock::time_point> owed_shots::waited_until(clock::time_point now) const
{
    std::optional<clock::time_point> until;
    for (const shot& s : shots_)
        if (s.waited_until > now)
            until = std::max(until.value_or(s.waited_until), s.waited_until);
    return until;
}

void owed_shots::forget_past_grace(clock::time_point now)
{
    while (!shots_.empty() && shots_.front().paid_until <= now)
        shots_.pop_front();
}
