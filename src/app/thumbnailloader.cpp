#include "app/thumbnailloader.h"

#include "core/partpictures.h"
#include "core/serverrequest.h"
#include "core/textutil.h"
#include "pictures/cachedpictures.h"
#include "platform/guarded.h"
#include "platform/httprequest.h"
#include "platform/notices.h"
#include "platform/outages.h"
#include "platform/picturereply.h"

#include <wx/app.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <thread>

struct thumbnail_loader::shared {
    struct queues {
        std::deque<thumbnail_job> jobs;
        bool stopping = false;
        std::vector<thumbnail> ready;
        bool posted = false;   // a drain is queued to the GUI thread
        // A download lost to an outage since the loader last had nothing to
        // do: the one that began the outage, if one did, else the first.
        std::exception_ptr outage;
        // The first download meanwhile that the server refused or answered
        // with what is no picture.
        std::exception_ptr refused;
    };
    guarded<queues> queued;
    std::condition_variable wake;   // a job was queued, or the stop
    std::atomic<std::size_t> outstanding{0};
    receiver receive;                      // GUI thread only; empty once the loader is gone
    std::vector<std::thread> workers;      // joined by the loader's destructor
};

namespace {

using shared_state = std::shared_ptr<thumbnail_loader::shared>;

// Any thread: `done` jobs have ended. Once none is left, a download lost
// to an outage meanwhile is told, once for them all: nothing more when its
// notice began the outage, else one line that the pictures were not loaded
// (the seller asked for the page again in an outage told before). Without
// an outage, a download refused or answered with what is no picture is
// told as one line for them all.
void settle(const shared_state& state, std::size_t done)
{
    if (done == 0 || (state->outstanding -= done) != 0)
        return;
    std::exception_ptr outage, refused;
    {
        auto queued = state->queued.locked();
        outage.swap(queued->outage);
        refused.swap(queued->refused);
    }
    if (platform::tell_if_outage(outage) || !refused)
        return;
    platform::notice n;
    n.kind = platform::notice_kind::notification;
    n.error_icon = true;
    try {
        std::rethrow_exception(refused);
    } catch (const std::exception& e) {
        n.text = e.what();
    } catch (...) {
    }
    platform::show_notice(std::move(n));
}

// GUI thread: hands what arrived to the receiver, if the loader still lives.
void drain(const shared_state& state)
{
    std::vector<thumbnail> arrived;
    {
        auto queued = state->queued.locked();
        arrived.swap(queued->ready);
        queued->posted = false;
    }
    settle(state, arrived.size());
    if (state->receive && !arrived.empty())
        state->receive(arrived);
}

// Any thread: queues a thumbnail for the GUI thread; one drain is queued for
// however many arrive before it runs.
void hand_thumbnail_over(const shared_state& state, thumbnail t)
{
    bool post = false;
    {
        auto queued = state->queued.locked();
        queued->ready.push_back(std::move(t));
        post = !queued->posted;
        queued->posted = true;
    }
    if (!post)
        return;
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->CallAfter([state] { drain(state); });
}

// The picture of a file, decoded; signature is what the file was before it
// was read.
void deliver(const shared_state& state, std::uint32_t key, const wxString& file,
             const std::optional<picture_signature>& signature)
{
    thumbnail t;
    t.key = key;
    t.image = std::make_unique<wxImage>(fit_thumbnail(load_part_image(file)));
    t.file = file;
    t.signature = signature;
    hand_thumbnail_over(state, std::move(t));
}

// The kept thumbnail still shows the file.
void deliver_unchanged(const shared_state& state, std::uint32_t key, const wxString& file,
                       const picture_signature& signature)
{
    thumbnail t;
    t.key = key;
    t.unchanged = true;
    t.file = file;
    t.signature = signature;
    hand_thumbnail_over(state, std::move(t));
}

// Any thread: a job ended without a thumbnail; `failure`: why, when it
// was a download.
void give_up(const shared_state& state, const std::exception_ptr& failure = {})
{
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const platform::unreachable_error& e) {
            // The downloads end in any order: the one whose notice began
            // the outage says that nothing more is to be told.
            auto queued = state->queued.locked();
            if (!queued->outage || e.began())
                queued->outage = failure;
        } catch (...) {
            auto queued = state->queued.locked();
            if (!queued->refused)
                queued->refused = failure;
        }
    }
    settle(state, 1);
}

void start_download(const shared_state& state, const thumbnail_job& job, const wxString& file)
{
    try {
        auto request = std::make_unique<ServerRequest>(media_request_path(job.image), true);
        // A failure leaves the tile without its picture; an outage is told
        // once for the loader's jobs, when they have ended (settle).
        // Only a whole picture becomes the template's file.
        platform::expect_picture(*request, platform::maker_picture_formats);
        request->quiet = true;
        request->not_done = "the parts' pictures were not loaded";
        const std::uint32_t key = job.key;
        request->send_async(
            [state, key, file](HttpRequest* r, const std::string& reply) {
                on_thumbnail_loaded(state, key, file, r, reply);
            },
            [state](HttpRequest* r, const std::string&) { give_up(state, r->failure()); });
        request.release();   // the request deletes itself once it is done
    } catch (const std::exception&) {
        give_up(state, std::current_exception());
    }
}

void process(const shared_state& state, const thumbnail_job& job)
{
    part p;
    p.image = job.image;
    p.title = job.title;
    p.group = job.group;
    p.builtin = job.builtin;
    const wxString file = p.image_file();
    if (const std::optional<picture_signature> signature = picture_signature_of(file)) {
        if (job.kept_signature && *job.kept_signature == *signature && job.kept_file == file)
            deliver_unchanged(state, job.key, file, *signature);
        else
            deliver(state, job.key, file, signature);
    } else if (!job.image.empty())
        start_download(state, job, file);
    else
        give_up(state);
}

// Decoding is the slow part; a few workers share it.
unsigned worker_count()
{
    return std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
}

void work(const shared_state& state)
{
    for (;;) {
        thumbnail_job job;
        {
            auto queued = state->queued.locked();
            queued.wait(state->wake, [](const auto& now) { return now.stopping || !now.jobs.empty(); });
            if (queued->stopping)
                return;
            job = std::move(queued->jobs.front());
            queued->jobs.pop_front();
        }
        try {
            process(state, job);
        } catch (const std::exception&) {
            give_up(state);
        }
    }
}

}

thumbnail_job thumbnail_job::of(const part& p, std::uint32_t key)
{
    thumbnail_job job;
    job.key = key;
    job.image = p.image;
    job.title = p.title;
    job.group = p.group;
    job.builtin = p.builtin;
    return job;
}

std::optional<picture_signature> picture_signature_of(const wxString& path)
{
    const std::string file = to_utf8(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return std::nullopt;
    picture_signature signature;
    signature.size = std::filesystem::file_size(file, ec);
    if (ec)
        return std::nullopt;
    const auto written = std::filesystem::last_write_time(file, ec);
    if (ec)
        return std::nullopt;
    signature.written = std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count();
    return signature;
}

thumbnail_bitmaps& thumbnail_bitmaps::program()
{
    static thumbnail_bitmaps* store = new thumbnail_bitmaps;
    return *store;
}

void thumbnail_bitmaps::describe(thumbnail_job& job) const
{
    auto found = kept_.find(job.key);
    if (found == kept_.end())
        return;
    job.kept_file = found->second.file;
    job.kept_signature = found->second.signature;
}

wxBitmap thumbnail_bitmaps::take(thumbnail& arrived)
{
    auto found = kept_.find(arrived.key);
    if (arrived.unchanged) {
        if (found != kept_.end() && arrived.signature && found->second.signature == *arrived.signature &&
            found->second.file == arrived.file)
            return found->second.bitmap;
        return wxBitmap();
    }
    if (!arrived.image || !arrived.image->IsOk())
        return wxBitmap();
    wxBitmap bitmap(*arrived.image);
    arrived.image.reset();
    if (!bitmap.IsOk() || !arrived.signature) {
        if (found != kept_.end())
            kept_.erase(found);
        return bitmap;
    }
    if (found != kept_.end())
        found->second = kept{arrived.file, *arrived.signature, bitmap};
    else if (kept_.size() < limit)
        kept_.emplace(arrived.key, kept{arrived.file, *arrived.signature, bitmap});
    return bitmap;
}

std::string media_request_path(const wxString& image)
{
    return "/media" + server_picture_request("/" + image);
}

wxImage fit_thumbnail(const wxImage& image)
{
    const int size = thumbnail_size;
    if (!image.IsOk())
        return image;
    // A copy of its own: the thumbnail goes to another thread, and the
    // toolkit's sharing of picture data between copies is not thread-safe.
    if (image.GetWidth() == size && image.GetHeight() == size)
        return image.Copy();
    wxImage scaled = image;
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    if (w > size || h > size) {
        const int sw = std::max(1, w >= h ? size : w * size / h);
        const int sh = std::max(1, w >= h ? h * size / w : size);
        scaled = image.Scale(sw, sh, wxIMAGE_QUALITY_HIGH);
    }
    wxImage canvas(size, size);
    canvas.SetAlpha();
    std::fill_n(canvas.GetAlpha(), size * size, static_cast<unsigned char>(wxIMAGE_ALPHA_TRANSPARENT));
    const int x0 = (size - scaled.GetWidth()) / 2;
    const int y0 = (size - scaled.GetHeight()) / 2;
    const bool alpha = scaled.HasAlpha();
    for (int y = 0; y < scaled.GetHeight(); ++y) {
        for (int x = 0; x < scaled.GetWidth(); ++x) {
            canvas.SetRGB(x0 + x, y0 + y, scaled.GetRed(x, y), scaled.GetGreen(x, y), scaled.GetBlue(x, y));
            canvas.SetAlpha(x0 + x, y0 + y, alpha ? scaled.GetAlpha(x, y) : wxIMAGE_ALPHA_OPAQUE);
        }
    }
    return canvas;
}

void on_thumbnail_loaded(const std::shared_ptr<thumbnail_loader::shared>& state, std::uint32_t key,
                         const wxString& file, HttpRequest*, const std::string& reply)
{
    try {
        if (replace_file(to_utf8(file), reply)) {
            deliver(state, key, file, picture_signature_of(file));
            return;
        }
    } catch (const std::exception&) {
    }
    give_up(state);
}

thumbnail_loader::thumbnail_loader(receiver receive) : state_(std::make_shared<shared>())
{
    state_->receive = std::move(receive);
    for (unsigned i = worker_count(); i > 0; --i)
        state_->workers.emplace_back([state = state_] { work(state); });
}

thumbnail_loader::~thumbnail_loader()
{
    {
        auto queued = state_->queued.locked();
        queued->stopping = true;
        queued->jobs.clear();
    }
    state_->wake.notify_all();
    for (std::thread& worker : state_->workers)
        worker.join();
    state_->workers.clear();
    state_->receive = nullptr;
}

void thumbnail_loader::load(std::vector<thumbnail_job> jobs)
{
    if (jobs.empty())
        return;
    state_->outstanding += jobs.size();
    {
        auto queued = state_->queued.locked();
        for (auto& job : jobs)
            queued->jobs.push_back(std::move(job));
    }
    state_->wake.notify_all();
}

std::size_t thumbnail_loader::pending() const
{
    return state_->outstanding.load();
}
