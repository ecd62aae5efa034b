#pragma once
// The upload copies of the photo list's pictures (turned upright, cropped,
// watermarked: prepare_picture), made in the background once the list's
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
// The copies live in a folder of their own in the temporary folder, at
// most `kept` of them (the least recently used go first; a copy an upload
// holds stays until the upload lets it go). finish() removes them.
//
// Threads: any. The copies are made on threads of their own, as many at a
// time as half the machine's cores (one at least, four at most), counted
// as background work (platform::run_in_background) while they run.
#include <wx/string.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

namespace copies_ahead {

// What shapes the copy of one picture: the settings it goes up under.
struct copy_shape {
    wxString picture;
    bool square = false;   // cut to a centred square (the automatic crop)
    wxString watermark;    // the watermark's file; empty: none
};

// The shapes the pictures need, in upload order, under automatic-crop mode
// `mode` and the watermark file `watermark` (empty: none), as an upload
// would send them: a picture that goes up as it is stored has none. Reads
// the pictures' headers and the watermark (a watermark that cannot be read
// marks nothing). Not on the GUI thread.
std::vector<copy_shape> shapes_needed(const std::vector<wxString>& pictures, int mode, const wxString& watermark);

// Starts making, in the background, the copies the pictures will need
// (shapes_needed), in their order; copies asked for before and not yet
// begun that these pictures do not need are dropped. Returns at once (the
// GUI thread may call it). Nothing is made after finish().
void make_for(const std::vector<wxString>& pictures, int mode, const wxString& watermark);

// A copy made: its file stays while one is held.
class copy {
public:
    explicit copy(wxString path) : path_(std::move(path)) {}
    ~copy();
    copy(const copy&) = delete;
    copy& operator=(const copy&) = delete;
    const wxString& path() const { return path_; }

private:
    wxString path_;
};

// The copy of that shape made from the files as they are now; one being
// made is waited for. Null when there is none (never asked for, still
// queued: the caller makes it sooner itself, which drops it from the
// queue; failed; or of a file changed since).
std::shared_ptr<const copy> take(const copy_shape& shape);

// The most copies kept.
constexpr std::size_t kept = 48;

// Waits until no copy is queued or being made, at most `limit`; true when
// none is. Tests, and the benchmark's seller who fills in the listing.
bool wait_until_idle(std::chrono::milliseconds limit);

// The number of copies made and kept.
std::size_t count();

// Drops what is queued, waits for the copies being made, and removes every
// copy no upload holds (one held goes when it is let go). Nothing is made
// afterwards. The program's end.
void finish();

// Drops every copy and lets copies be made again. Tests, between cases.
void reset();

}
