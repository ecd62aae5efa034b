#include "pictures/copiesahead.h"

#include "pictures/copiesfolder.h"
#include "pictures/pictureops.h"
#include "platform/guarded.h"
#include "platform/offthread.h"

#include <wx/filename.h>
#include <wx/image.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <list>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace copies_ahead {

// The store's own types, named outside the file's anonymous namespace for
// the store's inside to hold them.
namespace store_detail {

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

enum class progress { queued, making, made, failed };

struct entry {
    key k;
    progress now = progress::queued;
    std::shared_ptr<const copy> made;
    std::uint64_t bytes = 0;   // of the copy made
    std::uint64_t used = 0;    // when last asked for or taken: the oldest go first
};

struct plan {
    std::vector<wxString> pictures;
    int mode = 0;
    wxString watermark;
    std::uint64_t asked = 0;   // the how-manieth asked for
};

// A store's copies and work, under its lock.
struct state {
    std::list<entry> entries;   // in the order asked for
    std::optional<plan> pending;
    std::uint64_t plans_asked = 0;
    std::uint64_t plan_taken_up = 0;   // the last plan whose copies are queued
    unsigned running = 0;              // pieces of work making copies or plans
    bool removing_left = false;        // the start's removal of left folders runs
    bool finished = false;
    std::shared_ptr<copies_folder> folder;   // made with the first copy
    std::uint64_t clock = 0;
};

}

using namespace store_detail;

namespace {

unsigned most_threads()
{
    return std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
}

bool working(const state& s)
{
    return s.running > 0 || s.pending.has_value() || s.removing_left;
}

}

struct store_inside {
    explicit store_inside(bounds b) : most(b) {}
    const bounds most;
    guarded<state> now;
    std::condition_variable changed;
};

namespace {

using inside = store_inside;
using handle = guarded<state>::handle;

// A name for a new copy of `picture` in the copies' folder (made when
// needed), and the folder; empty when the folder cannot be made.
std::pair<wxString, std::shared_ptr<copies_folder>> new_copy_name(state& s, const wxString& picture)
{
    // A folder removed under the program (a test's temporary folder gone)
    // is made anew.
    if (s.folder && !s.folder->exists())
        s.folder.reset();
    if (!s.folder)
        s.folder = copies_folder::make(wxFileName::GetTempDir());
    if (!s.folder)
        return {};
    wxString ext = wxFileName(picture).GetExt();
    if (ext.empty())
        ext = "jpg";
    return {s.folder->new_file(ext), s.folder};
}

// Drops the oldest copies made past the bounds.
void keep_within_bounds(state& s, const bounds& most)
{
    for (;;) {
        size_t made = 0;
        std::uint64_t bytes = 0;
        auto oldest = s.entries.end();
        for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
            if (it->now != progress::made)
                continue;
            ++made;
            bytes += it->bytes;
            if (oldest == s.entries.end() || it->used < oldest->used)
                oldest = it;
        }
        if (made <= most.copies && bytes <= most.bytes)
            return;
        s.entries.erase(oldest);
    }
}

// Takes the plan's shapes into the queue.
void take_plan(state& s, const std::vector<key>& wanted)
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
        const bool gone = it->now == progress::made && !wxFileName::FileExists(it->made->path());
        if (it->now != progress::making && ((it->now == progress::queued && !still_wanted) || stale || gone))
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
    bool made = false;
    std::string refused;
    try {
        made = make_copy(k.shape, watermark, target, nullptr, &refused);
    } catch (const std::exception&) {
        made = false;
    }
    const bool as_asked = key_of(k.shape) == std::optional<key>(k);
    if (made && as_asked)
        return made_as::made;
    ::unlink(target.utf8_string().c_str());
    return made || !refused.empty() || !as_asked ? made_as::failed : made_as::unwritten;
}

std::uint64_t file_bytes(const wxString& path)
{
    struct stat st {};
    return ::stat(path.utf8_string().c_str(), &st) == 0 ? std::uint64_t(st.st_size) : 0;
}

void spawn(inside& in, state& s);

// One piece of background work: the newest plan first, then the copies
// queued, in their order, until none is left.
void run(inside& in)
{
    for (;;) {
        std::optional<plan> p;
        std::optional<key> k;
        std::pair<wxString, std::shared_ptr<copies_folder>> target;
        {
            handle s = in.now.locked();
            if (s->pending && !s->finished) {
                p = std::move(s->pending);
                s->pending.reset();
            } else {
                const auto next =
                    s->finished ? s->entries.end()
                                : std::find_if(s->entries.begin(), s->entries.end(),
                                               [](const entry& e) { return e.now == progress::queued; });
                if (next == s->entries.end()) {
                    --s->running;
                    in.changed.notify_all();
                    return;
                }
                next->now = progress::making;
                k = next->k;
                target = new_copy_name(*s, k->shape.picture);
            }
        }
        if (p) {
            std::vector<key> wanted;
            try {
                wanted = keys_of(*p);
            } catch (const std::exception&) {
            }
            handle s = in.now.locked();
            // A newer plan replaces this one: one still waiting, and one
            // another piece read sooner and took up already.
            if (!s->pending && !s->finished && p->asked > s->plan_taken_up) {
                take_plan(*s, wanted);
                s->plan_taken_up = p->asked;
            }
            spawn(in, *s);
            continue;
        }
        const made_as outcome = make(*k, target.first);
        const bool made = outcome == made_as::made;
        auto done = made ? std::make_shared<const copy>(target.first, target.second) : nullptr;
        const std::uint64_t bytes = made ? file_bytes(target.first) : 0;
        handle s = in.now.locked();
        // The entry stays in the list while it is being made.
        const auto it = std::find_if(s->entries.begin(), s->entries.end(),
                                     [&](const entry& e) { return e.k == *k && e.now == progress::making; });
        if (it != s->entries.end() && outcome == made_as::unwritten) {
            s->entries.erase(it);
        } else if (it != s->entries.end()) {
            it->now = made ? progress::made : progress::failed;
            it->made = std::move(done);
            it->bytes = bytes;
        }
        keep_within_bounds(*s, in.most);
        in.changed.notify_all();
    }
}

// Starts pieces for the work waiting, up to the most at a time.
void spawn(inside& in, state& s)
{
    if (s.finished)
        return;
    const size_t queued = static_cast<size_t>(
        std::count_if(s.entries.begin(), s.entries.end(), [](const entry& e) { return e.now == progress::queued; }));
    const size_t wanted = std::min<size_t>(most_threads(), queued + (s.pending ? 1 : 0));
    while (s.running < wanted) {
        ++s.running;
        try {
            platform::run_in_background([&in] { run(in); });
        } catch (const std::system_error&) {
            --s.running;
            return;
        }
    }
}

// Ends the store: nothing more is made, what is queued is dropped, the work
// running is waited for, and every copy no upload holds goes (the folder
// with the last).
void end_store(inside& in, handle& s)
{
    s->finished = true;
    s->pending.reset();
    s->entries.remove_if([](const entry& e) { return e.now == progress::queued; });
    s.wait(in.changed, [](const state& now) { return now.running == 0 && !now.removing_left; });
    s->entries.clear();
    s->folder.reset();
}

}

copy::copy(wxString path, std::shared_ptr<copies_folder> folder) : path_(std::move(path)), folder_(std::move(folder))
{
}

copy::~copy()
{
    ::unlink(path_.utf8_string().c_str());
}

std::vector<copy_shape> shapes_needed(const std::vector<wxString>& pictures, int mode, const wxString& watermark)
{
    const auto readable = [&] {
        return !watermark.empty() && load_watermark_picture(watermark).IsOk() ? watermark : wxString();
    };
    std::vector<copy_shape> shapes;
    for (size_t i = 0; i < pictures.size(); ++i)
        if (auto shape = upload_copy(pictures[i], i, mode, readable))
            shapes.push_back(std::move(*shape));
    return shapes;
}

store::store(bounds most) : inside_(std::make_unique<inside>(most))
{
    const wxString temp = wxFileName::GetTempDir();
    handle s = inside_->now.locked();
    s->removing_left = true;
    inside* in = inside_.get();
    try {
        platform::run_in_background([in, temp = temp.Clone()] {
            try {
                remove_left_folders(temp);
            } catch (const std::exception&) {
            }
            handle now = in->now.locked();
            now->removing_left = false;
            in->changed.notify_all();
        });
    } catch (const std::system_error&) {
        s->removing_left = false;
    }
}

store::~store()
{
    end();
}

void store::make_for(const std::vector<wxString>& pictures, int mode, const wxString& watermark)
{
    handle s = inside_->now.locked();
    if (s->finished)
        return;
    plan p;
    for (const wxString& picture : pictures)
        p.pictures.push_back(picture.Clone());
    p.mode = mode;
    p.watermark = watermark.Clone();
    p.asked = ++s->plans_asked;
    s->pending = std::move(p);
    spawn(*inside_, *s);
}

std::shared_ptr<const copy> store::take(const copy_shape& shape)
{
    const auto k = key_of(shape);
    if (!k)
        return nullptr;
    const auto find = [&](state& now) {
        return std::find_if(now.entries.begin(), now.entries.end(), [&](const entry& e) { return e.k == *k; });
    };
    handle s = inside_->now.locked();
    for (;;) {
        const auto it = find(*s);
        if (it == s->entries.end())
            return nullptr;
        switch (it->now) {
        case progress::queued:
            s->entries.erase(it);
            return nullptr;
        case progress::making:
            s.wait(inside_->changed, [&](state& now) {
                const auto at = find(now);
                return at == now.entries.end() || at->now != progress::making;
            });
            continue;
        case progress::failed:
            return nullptr;
        case progress::made:
            if (!wxFileName::FileExists(it->made->path())) {
                s->entries.erase(it);
                return nullptr;
            }
            it->used = ++s->clock;
            return it->made;
        }
    }
}

bool store::wait_until_idle(std::chrono::milliseconds limit)
{
    return inside_->now.locked().wait_for(inside_->changed, limit, [](const state& s) { return !working(s); });
}

std::size_t store::count()
{
    return inside_->now.with([](const state& s) {
        return static_cast<std::size_t>(std::count_if(s.entries.begin(), s.entries.end(),
                                                      [](const entry& e) { return e.now == progress::made; }));
    });
}

std::uint64_t store::bytes()
{
    return inside_->now.with([](const state& s) {
        std::uint64_t sum = 0;
        for (const entry& e : s.entries)
            sum += e.now == progress::made ? e.bytes : 0;
        return sum;
    });
}

void store::end()
{
    handle s = inside_->now.locked();
    end_store(*inside_, s);
}

void store::reset()
{
    handle s = inside_->now.locked();
    end_store(*inside_, s);
    s->finished = false;
}

void make_for(const std::vector<wxString>& pictures, int mode, const wxString& watermark)
{
    store::current().make_for(pictures, mode, watermark);
}

std::shared_ptr<const copy> take(const copy_shape& shape)
{
    return store::current().take(shape);
}

bool wait_until_idle(std::chrono::milliseconds limit)
{
    return store::current().wait_until_idle(limit);
}

std::size_t count()
{
    return store::current().count();
}

void finish()
{
    store::current().end();
}

void reset()
{
    store::current().reset();
}

}
