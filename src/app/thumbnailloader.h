#pragma once
// Thumbnails of the parts page, made off the GUI thread.
//
// The loader's worker threads (a few) read each template's picture file from
// the images folder and decode it as a wxImage. A template whose file is
// missing and that has a picture name on the server is downloaded from
// "/media/" + the name; the download's completion (on a network thread)
// writes the file (whole, or not at all) and decodes it there. Decoded
// thumbnails reach the GUI thread in batches and are handed to the loader's
// receiver there, only while the loader lives: the page destroys its loader
// when it goes, and whatever arrives later is dropped (downloads still write
// their files). A download lost to an outage is told once for the jobs
// under way: its notice when it began the outage, else one line once they
// have all ended (the outage was told before); other failures leave the
// tile without its picture.
//
// Thumbnails outlive the page: the GUI thread keeps each template's last
// thumbnail as a bitmap with the file it came from and that file's
// signature (size and time written). A job that names them has the worker
// only look at the file; when it is unchanged, the kept bitmap is used again
// without reading or decoding the file. The parts page is built anew for
// every group and drill-down, so each template is decoded once, and again
// only when its file changes.
#include "core/part.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class HttpRequest;

// Size of a parts-page thumbnail.
inline constexpr int thumbnail_size = 64;

// What tells whether a picture file changed: its size and the time it was
// last written (nanoseconds).
struct picture_signature {
    std::uintmax_t size = 0;
    std::int64_t written = 0;
    bool operator==(const picture_signature&) const = default;
};

// The signature of a regular file; none when there is no such file.
std::optional<picture_signature> picture_signature_of(const wxString& path);

// What the loader needs of one template.
struct thumbnail_job {
    std::uint32_t key = 0;    // part::hash
    wxString image;           // picture name on the server; may be empty
    wxString title;
    wxString group;
    bool builtin = false;
    // The file and signature of the thumbnail kept for the template, if any.
    wxString kept_file;
    std::optional<picture_signature> kept_signature;

    static thumbnail_job of(const part& p, std::uint32_t key);
};

// One thumbnail, thumbnail_size square: decoded, or the kept one still good.
struct thumbnail {
    std::uint32_t key = 0;
    std::unique_ptr<wxImage> image;   // only the receiver touches it once delivered; null when unchanged
    bool unchanged = false;           // the kept thumbnail is still the file's picture
    wxString file;                    // the file it came from
    std::optional<picture_signature> signature;   // of that file when it was read
};

// The thumbnails kept on the GUI thread between pages, by template (part
// hash). GUI thread only.
class thumbnail_bitmaps {
public:
    struct kept {
        wxString file;
        picture_signature signature;
        wxBitmap bitmap;
    };

    // The program's one store.
    static thumbnail_bitmaps& program();

    // Fills the job's kept file and signature from the store.
    void describe(thumbnail_job& job) const;
    // The bitmap for what arrived: the kept one when the thumbnail is
    // unchanged and still kept for that file and signature, else the
    // decoded picture (kept from now on when its signature is known and the
    // store has room); an invalid bitmap when neither is there.
    wxBitmap take(thumbnail& arrived);
    std::size_t size() const { return kept_.size(); }
    void clear() { kept_.clear(); }

    // Templates beyond this many are not kept.
    static constexpr std::size_t limit = 20000;

private:
    std::unordered_map<std::uint32_t, kept> kept_;
};

// The request path of a template's picture: "/media/" and the picture name,
// each piece between '/' percent-encoded.
std::string media_request_path(const wxString& image);

// The picture fitted into a thumbnail_size square (scaled down keeping its
// shape, centred, the rest transparent), sharing no data with image. Any
// thread.
wxImage fit_thumbnail(const wxImage& image);

class thumbnail_loader {
public:
    // Runs on the GUI thread with the thumbnails that arrived since its last
    // run.
    using receiver = std::function<void(std::vector<thumbnail>&)>;

    explicit thumbnail_loader(receiver receive);
    // GUI thread: stops the workers (the jobs in hand are finished first) and
    // drops every thumbnail that has not been received yet.
    ~thumbnail_loader();
    thumbnail_loader(const thumbnail_loader&) = delete;
    thumbnail_loader& operator=(const thumbnail_loader&) = delete;

    // Queues jobs for the worker. GUI thread.
    void load(std::vector<thumbnail_job> jobs);

    // Jobs not finished yet: queued, in the worker's hands, or downloading,
    // plus thumbnails not yet received. GUI thread.
    std::size_t pending() const;

    struct shared;

private:
    std::shared_ptr<shared> state_;
};

// Completion of a thumbnail download (on a network thread): the reply (the
// download's door let only a whole picture of a 2xx reply through) becomes
// the picture file, which is then decoded for the page; a file that cannot
// be written leaves the placeholder in place.
void on_thumbnail_loaded(const std::shared_ptr<thumbnail_loader::shared>& state, std::uint32_t key,
                         const wxString& file, HttpRequest* request, const std::string& reply);
