/*
 * Keeps the uploads under way in one guarded state, together with the watchers to call whenever
 * that list changes. add, update and remove change the list under the lock and then call the
 * watchers after the lock is released; remove also wakes wait_until_none. finish_before_end is the
 * program's last step: within a single deadline it waits for the uploads and then for the other
 * peer changes, and shows a message for each one left unfinished or not made. describe and titles
 * turn a copy taken from all() into the text the program shows.
 */
#include "core/runninguploads.h"

#include "core/peerchanges.h"
#include "core/settingkeys.h"
#include "platform/guarded.h"
#include "platform/notices.h"

#include <wx/string.h>

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <map>

namespace running_uploads {

namespace {

struct state {
    std::uint64_t last_id = 0;
    std::vector<running_upload> entries;
    int last_watch = 0;
    std::map<int, std::function<void()>> watchers;
};
guarded<state> running_list;
std::condition_variable ended;   // an upload was removed

void tell_watchers()
{
    // The watchers are copied under the lock and called after it is released, so none runs while
    // the lock is held.
    std::vector<std::function<void()>> copies;
    {
        auto s = running_list.locked();
        for (const auto& [handle, fn] : s->watchers)
            copies.push_back(fn);
    }
    for (const auto& fn : copies)
        fn();
}

std::string clock_text(std::int64_t seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // The result is local time, and "%H:%M:%S" needs 9 of the 16 bytes.
    localtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &tm);
    return text;
}

std::string step_text(const running_upload& u)
{
    switch (u.step) {
    case upload_step::starting:
        return "starting";
    case upload_step::pictures:
        // min keeps the number within the total: with 5 of 5 done it shows "picture 5 of 5", not
        // 6.
        return "picture " + std::to_string(std::min(u.pictures_done + 1, u.pictures_total)) + " of " +
               std::to_string(u.pictures_total);
    case upload_step::video:
        return "the video";
    case upload_step::listing:
        return "listing it on eBay";
    case upload_step::report:
        return "reporting it to the server";
    case upload_step::finishing:
        return "finishing";
    }
    return {};
}

}

std::uint64_t add(const std::string& title)
{
    std::uint64_t id;
    {
        auto s = running_list.locked();
        id = ++s->last_id;
        running_upload u;
        u.id = id;
        u.title = title;
        s->entries.push_back(std::move(u));
    }
    tell_watchers();
    return id;
}

void update(std::uint64_t id, const std::function<void(running_upload&)>& change)
{
    {
        auto s = running_list.locked();
        auto at = std::find_if(s->entries.begin(), s->entries.end(), [id](const running_upload& u) { return u.id == id; });
        // For an unknown id, change is not run and no watcher is told.
        if (at == s->entries.end())
            return;
        change(*at);
    }
    tell_watchers();
}

void remove(std::uint64_t id)
{
    {
        std::erase_if(running_list.locked()->entries, [id](const running_upload& u) { return u.id == id; });
    }
    ended.notify_all();
    tell_watchers();
}

std::vector<running_upload> all()
{
    return running_list.locked()->entries;
}

std::size_t count()
{
    return running_list.locked()->entries.size();
}

bool writes_record(const std::string& history_key)
{
    auto s = running_list.locked();
    // An empty key never matches, not even an upload that has no key either.
    return !history_key.empty() && std::any_of(s->entries.begin(), s->entries.end(), [&](const running_upload& u) {
        return u.history_key == history_key;
    });
}

bool sends_listing_of(const std::string& history_key)
{
    if (history_key.empty())
        return false;
    std::vector<std::string> running;
    {
        auto s = running_list.locked();
        for (const running_upload& u : s->entries)
            if (!u.history_key.empty())
                running.push_back(u.history_key);
    }
    // An upload of the same key sends this listing; so does one whose record has the same uuid
    // under another key, unless this record has no uuid.
    if (std::find(running.begin(), running.end(), history_key) != running.end())
        return true;
    // The records are read outside the lock: the settings store has its own.
    const wxString uuid = history_record::uuid.get(history_key);
    return !uuid.empty() && std::any_of(running.begin(), running.end(), [&](const std::string& key) {
        return history_record::uuid.get(key) == uuid;
    });
}

bool wait_until_none(std::chrono::milliseconds limit)
{
    return running_list.locked().wait_for(ended, limit, [](const state& s) { return s.entries.empty(); });
}

std::string unfinished_text(const running_upload& u)
{
    std::string named = "The upload of \"" + u.title + "\"";
    // For example, title "Fender" with stock number "S1" and no item id gives: The upload of
    // "Fender" (stock number S1) did not finish: ...
    if (!u.stock_number.empty() || !u.item_id.empty()) {
        named += " (";
        if (!u.stock_number.empty())
            named += "stock number " + u.stock_number + (u.item_id.empty() ? "" : ", ");
        if (!u.item_id.empty())
            named += "eBay item " + u.item_id;
        named += ")";
    }
    named += " did not finish: ";
    // The sentence depends on the last step the upload reached: before listing nothing reached
    // eBay, and during listing the outcome is unknown.
    switch (u.step) {
    case upload_step::starting:
    case upload_step::pictures:
    case upload_step::video:
        return named + "it was not listed on eBay, not reported to the server and its inventory tag was not done. "
                       "History can send it again.";
    case upload_step::listing:
        return named + "whether eBay listed it is not known; the report to the server and the inventory tag were "
                       "not done. History shows the listing.";
    case upload_step::report:
        return named + "it is listed on eBay; the report to the server and the inventory tag were not done.";
    case upload_step::finishing:
        return named + "it is listed on eBay and reported to the server; the inventory tag was not done.";
    }
    return named;
}

bool finish_before_end(std::chrono::milliseconds limit)
{
    // One bound for the uploads and the other changes at a peer.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<running_upload> left;
    // The uploads are listed only when the wait ran out; the time spent here counts against the
    // deadline shared with the peer changes.
    if (!wait_until_none(limit))
        left = all();
    for (const running_upload& u : left)
        platform::show_message(unfinished_text(u), "Partwright");
    const bool arrived = peer_change_list::current().wait_until_none(deadline);
    // Changes still under way are taken only when the wait for them ran out, while the changes
    // kept as not made are always taken.
    const peer_change_list::left changes = peer_change_list::current().take_left(!arrived);
    for (const peer_change& c : changes.under_way) {
        // Its work's sentence tells it (written down with the seller's work).
        if (c.awaits_work && c.told_by_work)
            continue;
        platform::show_message(c.awaits_work ? peer_changes::not_made_text(c) : peer_changes::unfinished_text(c),
                               "Partwright");
    }
    for (const peer_change& c : changes.not_made)
        platform::show_message(peer_changes::not_made_text(c), "Partwright");
    // True only when nothing at all was left, even when the loop above told no message for a
    // change.
    return left.empty() && changes.under_way.empty() && changes.not_made.empty();
}

int watch(std::function<void()> changed)
{
    auto s = running_list.locked();
    // Handles start at 1 and are not reused, so unwatch with a stale handle erases nothing.
    s->watchers[++s->last_watch] = std::move(changed);
    return s->last_watch;
}

void unwatch(int handle)
{
    running_list.locked()->watchers.erase(handle);
}

std::string describe(const std::vector<running_upload>& uploads)
{
    std::string out;
    for (const running_upload& u : uploads) {
        if (!out.empty())
            out += "; ";
        out += "Uploading \"" + u.title + "\": ";
        // A retry shows its own text instead of the step, as "<retrying> failed, next try at
        // HH:MM:SS".
        out += u.retrying.empty() ? step_text(u) : u.retrying + " failed, next try at " + clock_text(u.next_try);
    }
    return out;
}

std::string titles(const std::vector<running_upload>& uploads)
{
    std::string out;
    for (const running_upload& u : uploads)
        out += (out.empty() ? "\"" : ", \"") + u.title + "\"";
    return out;
}

}
