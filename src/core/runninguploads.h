#pragma once
// The uploads in progress: one entry per submitted listing, from the moment
// its upload is created until it has ended. The upload threads keep it (the
// step each upload is at, a pause before another try); the GUI thread reads
// it for History's rows, the status line, closing and logging out. Nothing
// else tells whether an upload runs. Any thread; readers get copies.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

enum class upload_step { starting, pictures, video, listing, report, finishing };

struct running_upload {
    std::uint64_t id = 0;
    std::string history_key;   // its record ("History\<seconds>"); empty until written
    std::string title;
    upload_step step = upload_step::starting;
    int pictures_done = 0;     // pictures sent of pictures_total
    int pictures_total = 0;
    // While the upload pauses before another try: what failed ("picture 2 of
    // 5", "the video") and when the next try starts (seconds since 1970).
    std::string retrying;
    std::int64_t next_try = 0;
    // Once eBay listed it: its item id and the stock number its tag shows.
    std::string item_id;
    std::string stock_number;
};

namespace running_uploads {

// Adds an upload and returns its id.
std::uint64_t add(const std::string& title);
// Changes the entry with this id (nothing when it is gone), under the lock.
void update(std::uint64_t id, const std::function<void(running_upload&)>& change);
// The upload has ended.
void remove(std::uint64_t id);

std::vector<running_upload> all();   // oldest first
std::size_t count();
// Whether an upload running now writes the record with this key.
bool writes_record(const std::string& history_key);
// Whether an upload running now sends the listing of this record: writes
// it, or writes another record that carries its UUID (an earlier try of the
// same listing sent again). Such a record is neither sent again nor deleted.
bool sends_listing_of(const std::string& history_key);

// Waits until no upload runs or the time is up; true when none runs. Any
// thread but an upload's.
bool wait_until_none(std::chrono::milliseconds limit);

// What an upload that had not ended left undone, in the seller's words:
//   The upload of "Honda fender" (stock number 17, eBay item 110) did not
//   finish: the report to the server and the inventory tag were not done.
std::string unfinished_text(const running_upload& upload);

// The program's end (once the application has begun to end: no window can
// tell anything any more): waits up to limit for the running uploads and
// the other changes at a peer (core/peerchanges.h), within one bound; each
// one still running then is handed to the notices by its unfinished_text,
// which keep it for the program's last word (platform/notices.h,
// take_untold_notices). True when everything had ended.
bool finish_before_end(std::chrono::milliseconds limit);

// Called after every change, on the thread that made it, outside the lock;
// a watcher must not wait for the GUI thread. Returns a handle for unwatch.
int watch(std::function<void()> changed);
void unwatch(int handle);

// What the status line says of the uploads: empty when none runs, else one
// part per upload, such as
//   Uploading "Honda fender": picture 2 of 5
//   Uploading "Honda fender": picture 2 of 5 failed, next try at 14:03:12
std::string describe(const std::vector<running_upload>& uploads);

// The titles, quoted and joined by ", ".
std::string titles(const std::vector<running_upload>& uploads);

}

// The entry of one upload until end() or until this goes.
class running_upload_entry {
public:
    explicit running_upload_entry(const std::string& title) : id_(running_uploads::add(title)) {}
    ~running_upload_entry() { end(); }
    running_upload_entry(const running_upload_entry&) = delete;
    running_upload_entry& operator=(const running_upload_entry&) = delete;
    void update(const std::function<void(running_upload&)>& change) const { running_uploads::update(id_, change); }
    void end()
    {
        if (id_ != 0)
            running_uploads::remove(std::exchange(id_, 0));
    }

private:
    std::uint64_t id_;
};
