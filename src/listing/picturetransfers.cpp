#include "listing/picturetransfers.h"

#include "platform/guarded.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/error.h"
#include "pictures/copiesahead.h"
#include "pictures/pictureops.h"
#include "pictures/uploadcopy.h"
#include "platform/offthread.h"
#include "platform/outages.h"
#include "platform/noanswerwords.h"
#include "platform/picturedecode.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// Temporary picture copies, removed when the transfers end however they
// end. make() may be called from several threads at once.
class temp_copies {
public:
    ~temp_copies()
    {
        for (const wxString& p : paths_.copy())
            if (wxFileExists(p))
                wxRemoveFile(p);
    }
    // A fresh name in the temporary folder with the extension of `like`;
    // empty when no name could be reserved there.
    wxString make(const wxString& like)
    {
        wxLogNull quiet;
        wxString reserved = wxFileName::CreateTempFileName(wxFileName::GetTempDir() + "/");
        if (reserved.empty())
            return {};
        wxString name = reserved + "." + wxFileName(like).GetExt();
        paths_.with([&](std::vector<wxString>& paths) {
            paths.push_back(reserved);
            paths.push_back(name);
        });
        return name;
    }

private:
    guarded<std::vector<wxString>> paths_;
};

// How one transfer of one picture ended.
struct transfer_outcome {
    ebay::picture pic;
    std::exception_ptr error;
    bool via_server = false;   // went to the maker's "/uploadpic" (no retries)
    // The copy to be turned, cropped or watermarked could not be made (why):
    // the picture went as it is stored.
    std::string unprepared;
};

// An outage the transfer begins is held by the upload's press, whose one
// word tells it (`press`: the upload's scope).
transfer_outcome transfer_picture(const std::string& path, ebay::transfer_limits limits, platform::press_scope* press)
{
    transfer_outcome o;
    const platform::press_scope piece(press);
    try {
        std::string token = to_utf8(get_ebay_access_token());
        if (token.empty()) {
            o.via_server = true;
            UploaderRequest r("/uploadpic");
            r.not_done = "the picture was not uploaded (History can send the listing again)";
            // The answer comes in eBay's picture form: the picture's
            // addresses, or the errors that stopped it.
            r.door = [](unsigned status, const std::string& reply) -> std::string {
                if (status / 100 != 2)
                    return platform::no_answer_words(status);
                try {
                    ebay::parse_upload_picture(reply);
                } catch (const ebay::error&) {
                } catch (const std::exception&) {
                    return "the answer is not a picture's address";
                }
                return {};
            };
            const std::map<std::string, std::string> files{{"img", path}};
            r.set_multipart({}, &files);
            o.pic = ebay::parse_upload_picture(r.send());
        } else {
            o.pic = ebay::upload_picture(token, path, limits);
        }
    } catch (...) {
        o.error = std::current_exception();
    }
    return o;
}

transfer_outcome cancelled()
{
    return transfer_outcome{{}, std::make_exception_ptr(std::runtime_error("cancelled")), true, {}};
}

// The pictures' preparations and transfers (the file's head says how they
// run).
class transfers {
public:
    transfers(const picture_upload_plan& plan, std::shared_future<wxImage> watermark)
        : watermark_(std::move(watermark)), watermark_file_(plan.watermark.Clone()), crop_(plan.crop)
    {
        jobs_.reserve(plan.files.size());
        for (size_t i = 0; i < plan.files.size(); ++i)
            jobs_.push_back(job{plan.files[i].Clone(), plan.first_place + i, {}, {}});
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const size_t preparers = std::min<size_t>(jobs_.size(), plan.preparations ? plan.preparations : cores);
        auto s = schedule_.locked();
        s->pictures.resize(jobs_.size());
        s->free_slots = std::clamp(plan.transfers, 1u, 64u);
        for (size_t p = 0; p < preparers; ++p)
            if (!launch(*s, [this] { prepare_in_turn(); }) && p == 0)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                        "the pictures could not be prepared");
    }
    ~transfers()
    {
        auto s = schedule_.locked();
        s->cancelled = true;
        changed_.notify_all();
        s.wait(changed_, [](const schedule& now) { return now.pieces == 0; });
    }
    transfers(const transfers&) = delete;
    transfers& operator=(const transfers&) = delete;

    size_t size() const { return jobs_.size(); }

    // (Again) asks for the transfer of picture i.
    void start(size_t i, ebay::transfer_limits limits)
    {
        auto s = schedule_.locked();
        picture& p = s->pictures[i];
        p.outcome.reset();
        p.wanted = true;
        p.limits = limits;
        begin_transfers(*s);
    }
    // How the transfer of picture i ended; throws why when a picture was
    // refused (then nothing more is sent).
    transfer_outcome outcome(size_t i)
    {
        auto s = schedule_.locked();
        s.wait(changed_, [i](const schedule& now) {
            const picture& p = now.pictures[i];
            return p.outcome.has_value() || (now.cancelled && !p.sending);
        });
        if (!s->refusal.empty())
            throw std::runtime_error(s->refusal);
        picture& p = s->pictures[i];
        if (!p.outcome)
            return cancelled();
        transfer_outcome o = std::move(*p.outcome);
        p.outcome.reset();
        return o;
    }

private:
    // What a picture's preparation leaves for its transfers: written by its
    // preparer before the picture is marked ready (under the lock), read by
    // its transfers after.
    struct job {
        wxString source;
        size_t place = 0;
        std::string unprepared;   // why the copy could not be made: it goes as stored
        // The copy made ahead that it sends, held until the transfers end.
        std::shared_ptr<const copies_ahead::copy> ahead;
    };
    // A picture's turn, under the lock.
    struct picture {
        bool ready = false;     // checked or prepared
        bool wanted = false;    // a transfer asked for, not yet begun
        bool sending = false;
        ebay::transfer_limits limits;
        std::optional<transfer_outcome> outcome;
    };
    struct schedule {
        std::vector<picture> pictures;
        unsigned free_slots = 1;
        unsigned pieces = 0;   // preparers and transfers running
        size_t next_to_prepare = 0;
        bool cancelled = false;
        std::string refusal;
    };

    // Starts a piece of background work that counts until it has ended.
    // False when no thread could be started. Under the lock.
    bool launch(schedule& s, std::function<void()> body)
    {
        ++s.pieces;
        try {
            platform::run_in_background([this, body = std::move(body)] {
                body();
                auto now = schedule_.locked();
                --now->pieces;
                changed_.notify_all();
            });
            return true;
        } catch (const std::system_error&) {
            --s.pieces;
            return false;
        }
    }

    // Begins the transfers of the pictures ready and asked for, the first
    // in the list first, while slots are free. Under the lock.
    void begin_transfers(schedule& s)
    {
        while (!s.cancelled && s.free_slots > 0) {
            const auto next = std::find_if(s.pictures.begin(), s.pictures.end(),
                                           [](const picture& p) { return p.ready && p.wanted && !p.sending; });
            if (next == s.pictures.end())
                return;
            const size_t i = static_cast<size_t>(next - s.pictures.begin());
            next->wanted = false;
            next->sending = true;
            --s.free_slots;
            if (!launch(s, [this, i, limits = next->limits] { send(i, limits); })) {
                next->sending = false;
                ++s.free_slots;
                next->outcome.emplace();
                next->outcome->error = std::make_exception_ptr(
                    std::runtime_error("No thread could be started for the picture's transfer."));
                changed_.notify_all();
            }
        }
    }

    void send(size_t i, ebay::transfer_limits limits)
    {
        transfer_outcome o = transfer_picture(to_utf8(jobs_[i].source), limits, press_);
        o.unprepared = jobs_[i].unprepared;
        auto s = schedule_.locked();
        picture& p = s->pictures[i];
        p.outcome = std::move(o);
        p.sending = false;
        ++s->free_slots;
        begin_transfers(*s);
        changed_.notify_all();
    }

    // A preparer: the pictures not yet taken, in their order, each checked
    // or its copy prepared (which checks it as it reads it).
    void prepare_in_turn()
    {
        for (;;) {
            size_t k = 0;
            {
                auto s = schedule_.locked();
                if (s->cancelled || s->next_to_prepare >= jobs_.size())
                    return;
                k = s->next_to_prepare++;
            }
            std::string refused;
            try {
                refused = prepare(jobs_[k]);
            } catch (const std::exception& e) {
                refused = e.what();
            }
            auto s = schedule_.locked();
            if (!refused.empty())
                refuse(*s, jobs_[k], refused);
            s->pictures[k].ready = true;
            begin_transfers(*s);
            changed_.notify_all();
        }
    }
    // Checks the picture or prepares its copy; why it may not be sent at
    // all, or empty.
    std::string prepare(job& j)
    {
        const auto shape = copies_ahead::upload_copy(j.source, j.place, crop_, [this] {
            return watermark_.get().IsOk() ? watermark_file_ : wxString();
        });
        if (!shape)
            return stored_picture_problem(j.source);
        // Made already while the seller filled in the listing, from the
        // files as they are now (else made here).
        if ((j.ahead = copies_ahead::take(*shape))) {
            j.source = j.ahead->path();
            return {};
        }
        const wxString prepared = copies_.make(j.source);
        if (prepared.empty()) {
            j.unprepared = "No temporary file could be made in " + to_utf8(wxFileName::GetTempDir()) + ".";
            return {};
        }
        std::string error, refused;
        try {
            if (copies_ahead::make_copy(*shape, shape->watermark.empty() ? wxImage() : watermark_.get(), prepared,
                                        &error, &refused)) {
                j.source = prepared;
                return {};
            }
        } catch (const std::exception& e) {
            error = e.what();
        }
        // Not the picture's own problem: the copy could not be written.
        if (refused.empty())
            j.unprepared =
                error.empty() ? "It could not be written in " + to_utf8(wxFileName::GetTempDir()) + "." : error;
        return refused;
    }
    // The picture may not be sent: nothing more is, and the upload ends
    // with why. Under the lock.
    static void refuse(schedule& s, const job& j, const std::string& problem)
    {
        if (s.refusal.empty())
            s.refusal = "The picture " + to_utf8(j.source) + " cannot be uploaded: " + problem +
                        ".\nNothing was listed: replace or remove the picture, then list the item again "
                        "(Tools > History).";
        s.cancelled = true;
    }

    // Declared before what the pieces use until they have ended.
    temp_copies copies_;
    std::vector<job> jobs_;
    const std::shared_future<wxImage> watermark_;
    const wxString watermark_file_;
    const int crop_;
    // The press of the thread that sends the pictures (the upload's), which
    // outlives the transfers: it holds the outages they begin.
    platform::press_scope* const press_ = platform::current_press_scope();
    guarded<schedule> schedule_;
    std::condition_variable changed_;
};

// The watermark as read from its file beside the pictures (invalid: none,
// or it cannot be read: then *problem says why).
std::shared_future<wxImage> read_watermark(const wxString& path, std::shared_ptr<std::string> problem)
{
    if (path.empty()) {
        std::promise<wxImage> none;
        none.set_value(wxImage());
        return none.get_future().share();
    }
    return platform::result_in_background([path = path.Clone(), problem] {
               try {
                   return load_watermark_picture(path, problem.get());
               } catch (const std::exception& e) {
                   *problem = e.what();
                   return wxImage();
               }
           }).share();
}

// The one question of an upload whose copies cannot be made: the first
// picture's reason holds for the others.
std::string copy_not_made_text(const wxString& file, const std::string& why)
{
    return "The copy of " + to_utf8(file) + " to be sent turned upright, cropped or watermarked could not be made:\n" +
           why +
           "\nIt goes up as it is stored, and so does every other picture of this listing whose copy cannot be made.";
}

}

void send_pictures(const picture_upload_plan& plan, const picture_upload_steps& steps)
{
    auto watermark_problem = std::make_shared<std::string>();
    const std::shared_future<wxImage> watermark = read_watermark(plan.watermark, watermark_problem);
    transfers sending(plan, watermark);
    const int total = static_cast<int>(sending.size());
    steps.begun(total);
    for (size_t i = 0; i < sending.size(); ++i)
        sending.start(i, {});
    if (!plan.watermark.empty() && !watermark.get().IsOk())
        steps.tell("Failed to load watermark at " + to_utf8(plan.watermark) + ": " +
                   (watermark_problem->empty() ? std::string(platform::picture_unreadable_problem)
                                               : *watermark_problem) +
                   ".\nThe pictures go up without it.");
    bool told_unprepared = false;
    for (size_t i = 0; i < sending.size(); ++i) {
        std::int64_t first_failure = 0;
        for (int counter = 0;; ++counter) {
            transfer_outcome o = sending.outcome(i);
            // Said once for the upload, also when a transfer is tried again.
            if (!o.unprepared.empty() && !told_unprepared) {
                told_unprepared = true;
                steps.tell(copy_not_made_text(plan.files[i], o.unprepared));
            }
            if (!o.error) {
                steps.received(o.pic);
                break;
            }
            if (o.via_server)
                steps.server_failed(o.error);
            if (counter == 0)
                first_failure = steps.now();
            steps.retry(o.error, counter, first_failure,
                        "picture " + std::to_string(i + 1) + " of " + std::to_string(total),
                        "Failed to upload picture:\n");
            sending.start(i, steps.retry_limits);
        }
    }
}
