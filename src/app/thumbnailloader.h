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
// their files).
#include "core/part.h"

#include <wx/image.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class HttpRequest;

// Size of a parts-page thumbnail.
inline constexpr int thumbnail_size = 64;

// What the loader needs of one template.
struct thumbnail_job {
    std::uint32_t key = 0;    // part::hash
    wxString image;           // picture name on the server; may be empty
    wxString title;
    wxString group;
    bool builtin = false;

    static thumbnail_job of(const part& p, std::uint32_t key);
};

// One decoded thumbnail, thumbnail_size square.
struct thumbnail {
    std::uint32_t key = 0;
    std::unique_ptr<wxImage> image;   // only the receiver touches it once delivered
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

// Completion of a thumbnail download (on a network thread): a complete 2xx
// reply with a body becomes the picture file, which is then decoded for the
// page; anything else leaves no file and the placeholder in place.
void on_thumbnail_loaded(const std::shared_ptr<thumbnail_loader::shared>& state, std::uint32_t key,
                         const wxString& file, HttpRequest* request, const std::string& reply);
