#include "pictures/copiesahead.h"

#include "pictures/pictureops.h"
#include "platform/offthread.h"

#include <wx/filename.h>
#include <wx/image.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace copies_ahead {

namespace {

// A file as it is now: another file, or the same one written since, has
// another stamp.
struct stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{};
    timespec status{};
    bool operator==(const stamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec && status.tv_sec == o.status.tv_sec &&
               status.tv_nsec == o.status.tv_nsec;
    }
};

std::optional<stamp> stamp_of(const wxString& path)
{
    struct stat st {};
    if (::stat(path.utf8_string().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// A shape with its files as they were when it was asked for.
struct key {
    copy_shape shape;
    stamp picture;
    std::optional<stamp> watermark;
    bool operator==(const key& o) const
    {
        return shape.picture == o.shape.picture && shape.square == o.shape.square &&
               shape.watermark == o.shape.watermark && picture == o.picture && watermark == o.watermark;
    }
};

std::optional<key> key_of(const copy_shape& shape)
{
    const auto picture = stamp_of(shape.picture);
    if (!picture)
        return std::nullopt;
    key k{shape, *picture, std::nullopt};
    if (!shape.watermark.empty()) {
        k.watermark = stamp_of(shape.watermark);
        if (!k.watermark)
            return std::nullopt;
    }
    return k;
}

enum class state { queued, making, made, failed };

struct entry {
    key k;
    state now = state::queued;
    std::shared_ptr<const copy> made;
    std::uint64_t used = 0;   // when last asked for or taken: the oldest go first
};

struct plan {
    std::vector<wxString> pictures;
    int mode = 0;
    wxString watermark;
    std::uint64_t asked = 0;   // the how-manieth asked for
};

// Shared by every thread; never destroyed, so that a thread still ending
// as the program's statics go finds it.
struct store {
    std::mutex mutex;
    std::condition_variable changed;
    std::list<entry> entries;   // in the order asked for
    std::optional<plan> pending;
    std::uint64_t plans_asked = 0;
    std::uint64_t plan_taken_up = 0;   // the last plan whose copies are queued
    unsigned running = 0;   // threads making copies or plans
    bool finished = false;
    std::string folder;   // made with the first copy
    std::uint64_t clock = 0;
    std::uint64_t next_name = 0;
};

// Whether finish() has run: the copies held then take their folder with
// the last of them. Read by copies as they go, which may be under the
// store's lock.
std::atomic<bool> finished_store{false};

store& the_store()
{
    static store* s = new store;
    return *s;
}

unsigned most_threads()
{
    return std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
}

bool working(const store& s)
{
    return s.running > 0 || s.pending.has_value();
}

// A name for a new copy of `picture` in the copies' folder (made when
// needed); empty when the folder cannot be made. Under the store's lock.
wxString new_copy_name(store& s, const wxString& picture)
{
    // A folder removed under the program (a test's temporary folder gone)
    // is made anew.
    struct stat st {};
    if (!s.folder.empty() && (::stat(s.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        s.folder.clear();
    if (s.folder.empty()) {
        std::string folder = (wxFileName::GetTempDir() + "/partwright-copies-XXXXXX").utf8_string();
        if (!::mkdtemp(folder.data()))
            return {};
        s.folder = folder;
    }
    wxString ext = wxFileName(picture).GetExt();
    if (ext.empty())
        ext = "jpg";
    return wxString::FromUTF8(s.folder) + "/copy-" + std::to_string(++s.next_name) + "." + ext;
}

// Drops the oldest copies made past `kept`. Under the store's lock.
void keep_newest(store& s)
{
    for (;;) {
        size_t made = 0;
        auto oldest = s.entries.end();
        for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
            if (it->now != state::made)
                continue;
            ++made;
            if (oldest == s.entries.end() || it->used < oldest->used)
                oldest = it;
        }
        if (made <= kept)
            return;
        s.entries.erase(oldest);
    }
}

// Takes the plan's shapes into the queue. Under the store's lock.
void take_plan(store& s, const std::vector<key>& wanted)
{
    // What is queued and no longer wanted goes; so does every copy of a
    // picture whose file has changed since, and every copy whose file is
    // gone (its folder removed under the program): one still wanted is made
    // anew.
    for (auto it = s.entries.begin(); it != s.entries.end();) {
        const bool still_wanted = std::find(wanted.begin(), wanted.end(), it->k) != wanted.end();
        const bool stale = std::any_of(wanted.begin(), wanted.end(), [&](const key& w) {
            return w.shape.picture == it->k.shape.picture && !(w.picture == it->k.picture);
        });
        const bool gone = it->now == state::made && !wxFileName::FileExists(it->made->path());
        if (it->now != state::making && ((it->now == state::queued && !still_wanted) || stale || gone))
            it = s.entries.erase(it);
        else
            ++it;
    }
    for (const key& w : wanted) {
        const auto found = std::find_if(s.entries.begin(), s.entries.end(), [&](const entry& e) { return e.k == w; });
        if (found != s.entries.end()) {
            found->used = ++s.clock;
            continue;
        }
        entry& e = s.entries.emplace_back();
        e.k = w;
        e.used = ++s.clock;
    }
}

std::vector<key> keys_of(const plan& p)
{
    std::vector<key> keys;
    for (const copy_shape& shape : shapes_needed(p.pictures, p.mode, p.watermark))
        if (auto k = key_of(shape))
            keys.push_back(std::move(*k));
    return keys;
}

// How making a copy ended.
enum class made_as {
    made,
    // Never of this key: the picture's own problem, a watermark that cannot
    // be read, or files changed while it was made.
    failed,
    // Its file could not be written (the temporary folder): tried again
    // when the list asks again.
    unwritten,
};

// Makes the copy of k at target.
made_as make(const key& k, const wxString& target)
{
    if (target.empty())
        return made_as::unwritten;
    wxImage watermark;
    if (!k.shape.watermark.empty()) {
        watermark = load_watermark_picture(k.shape.watermark);
        if (!watermark.IsOk())
            return made_as::failed;
    }
    // Index 0 carries the watermark; mode 1 cuts every picture square.
    bool made = false;
    std::string refused;
    try {
        made = prepare_picture(k.shape.picture, 0, k.shape.square ? 1 : 0, watermark, target, nullptr, &refused);
    } catch (const std::exception&) {
        made = false;
    }
    const bool as_asked = key_of(k.shape) == std::optional<key>(k);
    if (made && as_asked)
        return made_as::made;
    ::unlink(target.utf8_string().c_str());
    return made || !refused.empty() || !as_asked ? made_as::failed : made_as::unwritten;
}

void spawn(store& s);

// One thread: the newest plan first, then the copies queued, in their
// order, until none is left.
void run()
{
    store& s = the_store();
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        if (s.pending && !s.finished) {
            plan p = std::move(*s.pending);
            s.pending.reset();
            lock.unlock();
            std::vector<key> wanted;
            try {
                wanted = keys_of(p);
            } catch (const std::exception&) {
            }
            lock.lock();
            // A newer plan replaces this one: one still waiting, and one
            // another thread read sooner and took up already.
            if (!s.pending && !s.finished && p.asked > s.plan_taken_up) {
                take_plan(s, wanted);
                s.plan_taken_up = p.asked;
            }
            spawn(s);
            continue;
        }
        const auto next = s.finished ? s.entries.end()
                                     : std::find_if(s.entries.begin(), s.entries.end(),
                                                    [](const entry& e) { return e.now == state::queued; });
        if (next == s.entries.end())
            break;
        next->now = state::making;
        const key k = next->k;
        const wxString target = new_copy_name(s, k.shape.picture);
        lock.unlock();
        const made_as outcome = make(k, target);
        const bool made = outcome == made_as::made;
        auto done = made ? std::make_shared<const copy>(target) : nullptr;
        lock.lock();
        // The entry stays in the list while it is being made.
        const auto it = std::find_if(s.entries.begin(), s.entries.end(),
                                     [&](const entry& e) { return e.k == k && e.now == state::making; });
        if (it != s.entries.end() && outcome == made_as::unwritten) {
            s.entries.erase(it);
        } else if (it != s.entries.end()) {
            it->now = made ? state::made : state::failed;
            it->made = std::move(done);
        }
        keep_newest(s);
        s.changed.notify_all();
    }
    --s.running;
    s.changed.notify_all();
}

// Starts threads for the work waiting, up to the most at a time. Under the
// store's lock.
void spawn(store& s)
{
    if (s.finished)
        return;
    const size_t queued = static_cast<size_t>(
        std::count_if(s.entries.begin(), s.entries.end(), [](const entry& e) { return e.now == state::queued; }));
    const size_t wanted = std::min<size_t>(most_threads(), queued + (s.pending ? 1 : 0));
    while (s.running < wanted) {
        ++s.running;
        try {
            platform::run_in_background(run);
        } catch (const std::system_error&) {
            --s.running;
            return;
        }
    }
}

// Drops what is queued and waits for what is being made. Under the lock.
void settle(store& s, std::unique_lock<std::mutex>& lock)
{
    s.pending.reset();
    s.entries.remove_if([](const entry& e) { return e.now == state::queued; });
    s.changed.wait(lock, [&] { return s.running == 0; });
}

// Ends the store: nothing more is made, what is queued is dropped, what is
// being made is waited for, and every copy no upload holds goes with the
// folder. Under the lock.
void end_store(store& s, std::unique_lock<std::mutex>& lock)
{
    s.finished = true;
    settle(s, lock);
    s.entries.clear();
    if (!s.folder.empty())
        ::rmdir(s.folder.c_str());
}

}

copy::~copy()
{
    ::unlink(path_.utf8_string().c_str());
    // The last copy held past the end takes its folder with it.
    if (finished_store)
        ::rmdir(wxFileName(path_).GetPath().utf8_string().c_str());
}

std::vector<copy_shape> shapes_needed(const std::vector<wxString>& pictures, int mode, const wxString& watermark)
{
    const bool marks = !watermark.empty() && load_watermark_picture(watermark).IsOk();
    std::vector<copy_shape> shapes;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const bool mark = marks && i == 0;
        // As an upload decides it: a picture with an orientation goes up
        // upright, so that the set agrees however eBay reads it.
        if (!mark && mode == 0 && picture_uploads_as_stored(pictures[i]))
            continue;
        copy_shape shape;
        shape.picture = pictures[i];
        shape.square = auto_crop_cuts(mode, int(i));
        if (mark)
            shape.watermark = watermark;
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

void make_for(const std::vector<wxString>& pictures, int mode, const wxString& watermark)
{
    store& s = the_store();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.finished)
        return;
    plan p;
    for (const wxString& picture : pictures)
        p.pictures.push_back(picture.Clone());
    p.mode = mode;
    p.watermark = watermark.Clone();
    p.asked = ++s.plans_asked;
    s.pending = std::move(p);
    spawn(s);
}

std::shared_ptr<const copy> take(const copy_shape& shape)
{
    const auto k = key_of(shape);
    if (!k)
        return nullptr;
    store& s = the_store();
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        const auto it = std::find_if(s.entries.begin(), s.entries.end(), [&](const entry& e) { return e.k == *k; });
        if (it == s.entries.end())
            return nullptr;
        switch (it->now) {
        case state::queued:
            s.entries.erase(it);
            return nullptr;
        case state::making:
            s.changed.wait(lock);
            continue;
        case state::failed:
            return nullptr;
        case state::made:
            if (!wxFileName::FileExists(it->made->path())) {
                s.entries.erase(it);
                return nullptr;
            }
            it->used = ++s.clock;
            return it->made;
        }
    }
}

bool wait_until_idle(std::chrono::milliseconds limit)
{
    store& s = the_store();
    std::unique_lock<std::mutex> lock(s.mutex);
    return s.changed.wait_for(lock, limit, [&] { return !working(s); });
}

std::size_t count()
{
    store& s = the_store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<std::size_t>(
        std::count_if(s.entries.begin(), s.entries.end(), [](const entry& e) { return e.now == state::made; }));
}

void finish()
{
    store& s = the_store();
    std::unique_lock<std::mutex> lock(s.mutex);
    finished_store = true;
    end_store(s, lock);
}

void reset()
{
    store& s = the_store();
    std::unique_lock<std::mutex> lock(s.mutex);
    end_store(s, lock);
    s.folder.clear();
    s.finished = false;
    finished_store = false;
}

}
