#pragma once
// The upload copies of the photo list's pictures (turned upright, cropped,
// watermarked: uploadcopy.h), made in the background once the list's
// picture work has settled, so that an upload finds them made instead of
// decoding camera pictures of 24 megapixels while the seller waits.
//
// A copy is known by all that shapes it: its picture file as it is now
// (name, device, inode, size, times of change), whether it is cut square,
// and the watermark's file as it is now when it carries one. An upload
// takes a copy only when all of these still agree; otherwise, or when no
// copy was made, the upload makes its own as it always could. A copy of a
// file that changed while it was made is thrown away.
//
// The copies live in a store: a folder of their own in the temporary
// folder, at most `kept` copies and `kept_bytes` of them (the least
// recently used go first; a copy an upload holds stays until the upload
// lets it go). The application owns the store and ends it; a program
// without an application (the tests, the tools) has one of its own. The
// folder is held by its program while it runs (a lock on a file in it); a
// store's start removes the folders of programs that ended without
// removing theirs (killed, crashed), never a running program's.
//
// Threads: any. The copies are made on the program's helper for background
// work (platform::run_in_background), as many at a time as half the
// machine's cores (one at least, four at most).
#include "pictures/uploadcopy.h"
#include "platform/installed.h"

#include <wx/string.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace copies_ahead {

// The shapes the pictures need, in upload order, under automatic-crop mode
// `mode` and the watermark file `watermark` (empty: none): upload_copy of
// each; a picture that goes up as it is stored has none. Reads the
// pictures' headers and the watermark (a watermark that cannot be read
// marks nothing). Not on the GUI thread.
std::vector<copy_shape> shapes_needed(const std::vector<wxString>& pictures, int mode, const wxString& watermark);

// The folder of a store's copies (copiesfolder.h), removed with the last of
// its copies once its store let it go.
class copies_folder;

// A store's copies and work under one lock, and what the work announces.
struct store_inside;

// A copy made: its file stays while one is held.
class copy {
public:
    copy(wxString path, std::shared_ptr<copies_folder> folder);
    ~copy();
    copy(const copy&) = delete;
    copy& operator=(const copy&) = delete;
    const wxString& path() const { return path_; }

private:
    wxString path_;
    std::shared_ptr<copies_folder> folder_;
};

// The most copies kept, and the most bytes: 48 copies of camera pictures of
// 24 megapixels would be half a gigabyte (of memory where the temporary
// folder is a tmpfs).
constexpr std::size_t kept = 48;
constexpr std::uint64_t kept_bytes = std::uint64_t(256) << 20;

struct bounds {
    std::size_t copies = kept;
    std::uint64_t bytes = kept_bytes;
};

class store : public platform::installed<store> {
public:
    // Starts removing, in the background, the copies' folders in the
    // temporary folder whose programs have ended.
    explicit store(bounds most = {});
    // end()
    ~store();
    store(const store&) = delete;
    store& operator=(const store&) = delete;

    // Starts making, in the background, the copies the pictures will need
    // (shapes_needed), in their order; copies asked for before and not yet
    // begun that these pictures do not need are dropped. Returns at once
    // (the GUI thread may call it). Nothing is made after end().
    void make_for(const std::vector<wxString>& pictures, int mode, const wxString& watermark);

    // The copy of that shape made from the files as they are now; one being
    // made is waited for. Null when there is none (never asked for, still
    // queued: the caller makes it sooner itself, which drops it from the
    // queue; failed; or of a file changed since).
    std::shared_ptr<const copy> take(const copy_shape& shape);

    // Waits until no copy is queued or being made and the start's removal
    // of left folders has ended, at most `limit`; true when so.
    bool wait_until_idle(std::chrono::milliseconds limit);

    // The copies made and kept, and their bytes.
    std::size_t count();
    std::uint64_t bytes();

    // Drops what is queued, waits for the work running, and removes every
    // copy no upload holds (one held goes when it is let go, the folder
    // with the last). Nothing is made afterwards.
    void end();
    // end(), then lets copies be made again. Tests, between cases.
    void reset();

private:
    std::unique_ptr<store_inside> inside_;
};

// The store in use (store::current()), for the callers that need no other.
void make_for(const std::vector<wxString>& pictures, int mode, const wxString& watermark);
std::shared_ptr<const copy> take(const copy_shape& shape);
// Tests, and the benchmark's seller who fills in the listing.
bool wait_until_idle(std::chrono::milliseconds limit);
std::size_t count();
// Ends the store in use (the program's end without an application: the
// tests).
void finish();
// Tests, between cases.
void reset();

}
