#pragma once
// The pictures that take-picture commands have asked for and whose transfer
// has not come yet: a session is not ended while it still owes one.
//
// A camera sends its pictures in the order of its shots, so a picture that
// arrives pays the oldest shot still on the books. A shot is waited for
// `lifetime` after its command (a camera that could not focus never sends
// its picture); after that it is no longer waited for, but a picture that
// comes late is still its own for a while (late_picture_grace), never the
// next shot's, so the next shot stays owed until its own picture comes.
// Plain bookkeeping: the caller gives the times and holds the lock.
#include <chrono>
#include <deque>
#include <optional>

// How long after its time ran out a late picture still pays its own shot.
inline constexpr std::chrono::seconds late_picture_grace{60};

class owed_shots {
public:
    using clock = std::chrono::steady_clock;

    // A command asked for a picture at `now`.
    void owe(clock::time_point now, std::chrono::milliseconds lifetime);
    // The newest command failed: it owes nothing.
    void not_owed();
    // A picture arrived at `now`: it pays the oldest shot within its grace.
    void arrived(clock::time_point now);
    // Until when the shots still waited for at `now` are waited for (the
    // latest end among them); nothing when none is.
    std::optional<clock::time_point> waited_until(clock::time_point now) const;
    // The session ended: nothing is owed any longer.
    void clear() { shots_.clear(); }

private:
    struct shot {
        clock::time_point waited_until;
        clock::time_point paid_until;
    };
    void forget_past_grace(clock::time_point now);
    std::deque<shot> shots_;   // oldest first
};
