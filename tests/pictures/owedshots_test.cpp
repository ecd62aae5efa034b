// The shots a camera still owes: which picture pays which shot, and how long
// a session is kept for them.
#include "pictures/owedshots.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

TEST(OwedShots, APictureAlwaysPaysItsOwnShotAndTheSessionWaitsForTheRest)
{
    const owed_shots::clock::time_point t0{};
    struct row {
        const char* what;
        std::function<void(owed_shots&)> happens;
        owed_shots::clock::time_point asked_at;
        std::optional<owed_shots::clock::time_point> waited_until;
    };
    // Each row sets up owed shots and then asks waited_until at one moment. A time means the
    // session should wait until then; nullopt means nothing is still owed. "Two shots" waits until
    // 3 + 10 = 13 s. A late first picture pays the first shot, leaving the second owed until 11 +
    // 10 = 21 s. A shot left unpaid past its time plus late_picture_grace no longer counts. Asking
    // exactly at t0 + 10 s already gives nullopt.
    const std::vector<row> table{
        {"a picture on time", [&](owed_shots& o) {
             o.owe(t0, 10s);
             o.arrived(t0 + 1s);
         }, t0 + 2s, std::nullopt},
        {"two shots, one picture so far", [&](owed_shots& o) {
             o.owe(t0, 10s);
             o.owe(t0 + 3s, 10s);
             o.arrived(t0 + 4s);
         }, t0 + 5s, t0 + 13s},
        {"the first shot's picture late, after the second shot", [&](owed_shots& o) {
             o.owe(t0, 10s);
             o.owe(t0 + 11s, 10s);
             o.arrived(t0 + 12s);   // the first shot's: the second is still owed
         }, t0 + 12s, t0 + 21s},
        {"a shot that never came, long before the next", [&](owed_shots& o) {
             o.owe(t0, 10s);
             o.owe(t0 + 10s + late_picture_grace + 1s, 10s);
             o.arrived(t0 + 10s + late_picture_grace + 2s);
         }, t0 + 10s + late_picture_grace + 3s, std::nullopt},
        {"a command that failed", [&](owed_shots& o) {
             o.owe(t0, 10s);
             o.not_owed();
         }, t0, std::nullopt},
        {"a shot whose time ran out", [&](owed_shots& o) { o.owe(t0, 10s); }, t0 + 10s, std::nullopt},
        {"the session ended", [&](owed_shots& o) {
             o.owe(t0, 10s);
             o.clear();
         }, t0, std::nullopt},
    };
    for (const row& r : table) {
        owed_shots owed;
        r.happens(owed);
        EXPECT_EQ(owed.waited_until(r.asked_at), r.waited_until) << r.what;
    }
}
