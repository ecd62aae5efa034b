#include "listing/listingupload.h"

#include "listing/applyparttemplate.h"
#include "core/modelstore.h"
#include "core/moneytext.h"
#include "core/serverrequest.h"
#include "core/settingkeys.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/categories.h"
#include "ebay/compatibility.h"
#include "ebay/error.h"
#include "ebay/listingcalls.h"
#include "ebay/pictureupload.h"
#include "listing/keptreports.h"
#include "listing/uploadsteps.h"
#include "pictures/copiesahead.h"
#include "pictures/pictureops.h"
#include "platform/outages.h"
#include "platform/picturedecode.h"
#include "platform/replywords.h"
#include "settings/inventorytags.h"

#include <wx/defs.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string access_token()
{
    return to_utf8(get_ebay_access_token());
}

// Temporary picture copies, removed when the upload ends however it ends.
// make() may be called from several threads at once.
class temp_copies {
public:
    ~temp_copies()
    {
        for (const wxString& p : paths_)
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
        std::lock_guard<std::mutex> lock(mutex_);
        paths_.push_back(reserved);
        wxString name = reserved + "." + wxFileName(like).GetExt();
        paths_.push_back(name);
        return name;
    }

private:
    std::mutex mutex_;
    std::vector<wxString> paths_;
};

// One transfer of one picture.
struct transfer_outcome {
    ebay::picture pic;
    std::exception_ptr error;
    bool via_server = false;   // went to the maker's "/uploadpic" (no retries)
    // The copy to be turned, cropped or watermarked could not be made (why):
    // the picture went as it is stored.
    std::string unprepared;
};

// The first of the pictures as a tag prints it; invalid when there is none
// or it cannot be read.
wxImage read_tag_picture(const std::vector<wxString>& files)
{
    try {
        return files.empty() ? wxImage() : load_label_picture(files.front());
    } catch (const std::exception&) {
        return wxImage();
    }
}

transfer_outcome transfer_picture(const std::string& path, ebay::transfer_limits limits)
{
    transfer_outcome o;
    try {
        std::string token = access_token();
        if (token.empty()) {
            o.via_server = true;
            UploaderRequest r("/uploadpic");
            r.not_done = "the picture was not uploaded (History can send the listing again)";
            // The answer comes in eBay's picture form: the picture's
            // addresses, or the errors that stopped it.
            r.door = [](unsigned status, const std::string& reply) -> std::string {
                if (status / 100 != 2)
                    return "HTTP status " + std::to_string(status);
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

}

// What each transfer sends: the picture itself, checked (not too large, a
// picture, not cut short: stored_picture_problem), or a copy prepared
// (turned, cropped, watermarked) from it read whole. Checks and copies are
// made beside the transfers, in the pictures' order, as many at once as
// the machine has cores and never more (a copy holds a decoded picture:
// twelve camera pictures at once would hold a gigabyte), so that a
// transfer waits only for its own picture while the others' transfers go
// on. Each transfer takes a slot when its picture is ready and a slot is
// free, whichever ended: the transfers run as many at a time as there are
// slots, never in waves. A picture refused by the check cancels the
// transfers not yet begun, and its reason ends the upload. Leaving it,
// however it is left, cancels the transfers and preparations not yet begun
// and waits for the others.
class listing_upload::picture_transfers {
public:
    // The watermark as it is read from its file (invalid: none), which only
    // the first picture waits for.
    struct mark {
        std::shared_future<wxImage> picture;
        wxString file;
    };
    picture_transfers(const std::vector<wxString>& files, size_t first_index, const mark& watermark, int crop,
                      unsigned transfers, unsigned preparations)
        : watermark_(watermark.picture), watermark_file_(watermark.file), crop_(crop),
          slots_(std::min(64u, std::max(1u, transfers)))
    {
        jobs_.reserve(files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            job& j = jobs_.emplace_back();
            j.source = files[i];
            j.index = static_cast<int>(first_index + i);
            j.ready = j.done.get_future().share();
        }
        running_.resize(jobs_.size());
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const size_t preparers = std::min<size_t>(jobs_.size(), preparations ? preparations : cores);
        for (size_t p = 0; p < preparers; ++p)
            preparers_.emplace_back([this] { prepare_in_turn(); });
    }
    ~picture_transfers() { cancelled_ = true; }

    size_t size() const { return jobs_.size(); }
    // (Again) starts the transfer of picture i.
    void start(size_t i, ebay::transfer_limits limits)
    {
        running_[i] = std::async(std::launch::async, [this, &j = jobs_[i], limits] { return send(j, limits); });
    }
    // How the transfer of picture i ended; throws why when a picture was
    // refused (then nothing more is sent).
    transfer_outcome outcome(size_t i)
    {
        transfer_outcome o = running_[i].get();
        std::lock_guard<std::mutex> lock(refusal_lock_);
        if (!refusal_.empty())
            throw std::runtime_error(refusal_);
        return o;
    }

private:
    struct job {
        wxString source;
        int index = 0;
        // Set by its preparer before `done`, read by its transfers after.
        bool mark = false;
        wxString prepared;   // the copy's name
        // Set by its preparer before `done`, read by its transfers after.
        std::string unprepared;   // why the copy could not be made: it goes as stored
        std::string refused;      // why the picture may not be sent at all
        std::promise<void> done;
        std::shared_future<void> ready;
        // The copy made ahead that it sends, held until the transfers end.
        std::shared_ptr<const copies_ahead::copy> ahead;
    };

    static transfer_outcome cancelled()
    {
        return transfer_outcome{{}, std::make_exception_ptr(std::runtime_error("cancelled")), true, {}};
    }

    transfer_outcome send(job& j, ebay::transfer_limits limits)
    {
        j.ready.wait();
        if (!j.refused.empty() || cancelled_)
            return cancelled();
        slots_.acquire();
        struct release {
            std::counting_semaphore<64>& s;
            ~release() { s.release(); }
        } r{slots_};
        if (cancelled_)
            return cancelled();
        transfer_outcome o = transfer_picture(to_utf8(j.source), limits);
        o.unprepared = j.unprepared;
        return o;
    }

    // A preparer: the pictures not yet taken, in their order, each checked
    // or its copy prepared (which checks it as it reads it).
    void prepare_in_turn()
    {
        for (size_t k; (k = next_to_prepare_++) < jobs_.size();) {
            job& j = jobs_[k];
            try {
                if (!cancelled_ && needs_copy(j))
                    prepare(j);
                else if (!cancelled_)
                    check(j);
            } catch (const std::exception& e) {
                refuse(j, e.what());
            }
            j.done.set_value();
        }
    }
    // Whether the picture goes up as a copy turned, cropped or watermarked.
    bool needs_copy(job& j)
    {
        j.mark = j.index == 0 && watermark_.get().IsOk();
        // A picture with an EXIF orientation goes up upright, as the
        // prepared ones do, so that the set agrees however eBay reads the tag.
        return j.mark || crop_ != 0 || !picture_uploads_as_stored(j.source);
    }
    void check(job& j)
    {
        if (std::string problem = stored_picture_problem(j.source); !problem.empty())
            refuse(j, problem);
    }
    void prepare(job& j)
    {
        // Made already while the seller filled in the listing, from the
        // files as they are now (else made here).
        copies_ahead::copy_shape shape;
        shape.picture = j.source;
        shape.square = auto_crop_cuts(crop_, j.index);
        if (j.mark)
            shape.watermark = watermark_file_;
        if ((j.ahead = copies_ahead::take(shape))) {
            j.source = j.ahead->path();
            return;
        }
        j.prepared = copies_.make(j.source);
        if (j.prepared.empty()) {
            j.unprepared = "No temporary file could be made in " + to_utf8(wxFileName::GetTempDir()) + ".";
            return;
        }
        std::string error, refused;
        try {
            if (prepare_picture(j.source, j.index, crop_, j.mark ? watermark_.get() : wxImage(), j.prepared, &error,
                                &refused)) {
                j.source = j.prepared;
                return;
            }
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!refused.empty())
            refuse(j, refused);
        else
            j.unprepared = error.empty() ? "The picture could not be prepared." : error;
    }
    // The picture may not be sent: nothing more is, and the upload ends
    // with why.
    void refuse(job& j, const std::string& problem)
    {
        j.refused = problem;
        std::lock_guard<std::mutex> lock(refusal_lock_);
        if (refusal_.empty())
            refusal_ = "The picture " + to_utf8(j.source) + " cannot be uploaded: " + problem +
                       ".\nNothing was listed: replace or remove the picture, then list the item again "
                       "(Tools > History).";
        cancelled_ = true;
    }

    // Declared before the preparers and the transfers, which use them until
    // they are joined.
    temp_copies copies_;
    std::vector<job> jobs_;
    const std::shared_future<wxImage> watermark_;
    const wxString watermark_file_;
    const int crop_;
    std::counting_semaphore<64> slots_;
    std::atomic<bool> cancelled_{false};
    std::mutex refusal_lock_;
    std::string refusal_;
    std::atomic<size_t> next_to_prepare_{0};
    // Joined after the transfers have ended (which wait for their copies).
    std::vector<std::jthread> preparers_;
    std::vector<std::future<transfer_outcome>> running_;
};

upload_services upload_services::standard()
{
    upload_services s;
    s.pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    s.now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    s.print_tag = print_inventory_tag;
    return s;
}

listing_upload::listing_upload(const listing& l, const std::string& description, const model& vehicle,
                               const part& templ, upload_donor donor, std::shared_ptr<upload_gui> gui,
                               upload_services services)
    : listing_(l), part_(templ), model_(vehicle), description_(description), donor_(donor), gui_(std::move(gui)),
      services_(std::move(services)), entry_(l.item.title)
{
}

void listing_upload::step(upload_step now)
{
    entry_.update([now](running_upload& u) { u.step = now; });
}

int listing_upload::ask(const std::string& text, const std::string& caption)
{
    upload_question q;
    q.text = text;
    q.caption = caption;
    return gui_->ask(q);
}

upload_copies listing_upload::copies() const
{
    return {listing_.item, model_, part_, description_, donor_};
}

void listing_upload::tell_watermark_problem(const wxString& watermark_path, const std::string& problem)
{
    ask("Failed to load watermark at " + to_utf8(watermark_path) + ": " +
        (problem.empty() ? std::string(platform::picture_unreadable_problem) : problem) +
        ".\nThe pictures go up without it.");
}

void listing_upload::upload_pictures()
{
    ebay::item& it = listing_.item;
    // The watermark is read beside the pictures that do not carry it.
    const wxString watermark_path = setting::watermark.get().Clone();
    auto watermark = std::make_shared<std::string>();
    std::shared_future<wxImage> read_watermark =
        std::async(std::launch::async, [watermark_path, problem = watermark] {
            try {
                return watermark_path.empty() ? wxImage() : load_watermark_picture(watermark_path, problem.get());
            } catch (const std::exception& e) {
                *problem = e.what();
                return wxImage();
            }
        }).share();
    picture_transfers transfers(it.picture_files, it.pictures.size(), {read_watermark, watermark_path},
                                auto_crop_mode(), services_.transfers, services_.preparations);
    const int total = static_cast<int>(transfers.size());
    entry_.update([total](running_upload& u) {
        u.step = upload_step::pictures;
        u.pictures_done = 0;
        u.pictures_total = total;
    });
    for (size_t i = 0; i < transfers.size(); ++i)
        transfers.start(i, {});
    if (!watermark_path.empty() && !read_watermark.get().IsOk())
        tell_watermark_problem(watermark_path, *watermark);
    for (size_t i = 0; i < transfers.size(); ++i)
        receive_picture(transfers, i, total);
}

void listing_upload::receive_picture(picture_transfers& transfers, size_t index, int total)
{
    ebay::item& it = listing_.item;
    bool told_unprepared = false;
    std::int64_t first_failure = 0;
    for (int counter = 0;; ++counter) {
        transfer_outcome o = transfers.outcome(index);
        // Said once, also when the transfer is tried again.
        if (!o.unprepared.empty() && !told_unprepared) {
            told_unprepared = true;
            ask("Failed to load " + to_utf8(it.picture_files[index]) + "\n" + o.unprepared +
                "\nThe picture goes up as it is stored: not turned upright, cropped or watermarked.");
        }
        if (!o.error) {
            it.pictures.push_back(o.pic.url);
            addresses_[static_cast<int>(addresses_.size()) + 1] = best_picture_address(o.pic);
            entry_.update([](running_upload& u) { ++u.pictures_done; });
            return;
        }
        if (o.via_server) {
            // An outage of the maker's server was told by its notice, which
            // says what was not done.
            if (platform::told_as_outage(o.error))
                throw upload_told_failure("The maker's server cannot be reached: the pictures were not uploaded.");
            std::rethrow_exception(o.error);
        }
        if (counter == 0)
            first_failure = services_.now();
        retry_transfer(o.error, counter, first_failure,
                       "picture " + std::to_string(index + 1) + " of " + std::to_string(total),
                       "Failed to upload picture:\n");
        transfers.start(index, services_.retry_limits);
    }
}

void listing_upload::retry_transfer(std::exception_ptr failure, int counter, std::int64_t first_failure,
                                    const std::string& what, const std::string& question)
{
    std::string text;
    bool busy = false;
    try {
        std::rethrow_exception(failure);
    } catch (const ebay::error& e) {
        busy = e.has(21917241) || e.has(10007);
        text = e.what();
    } catch (const ebay::transfer_interrupted& e) {
        busy = true;
        text = e.what();
    } catch (const std::exception& e) {
        text = e.what();
    }
    // A busy or unreachable service gets up to six more tries, each after a
    // longer pause (1 s, 2 s, 4 s ... 32 s), as long as the try can end
    // within the silent time after the first failure; then, and for other
    // failures at once, the seller decides.
    if (busy && counter <= 5) {
        const int pause = 1000 << counter;
        const std::int64_t ends =
            services_.now() - first_failure + pause / 1000 + services_.retry_limits.stall_seconds;
        if (ends <= services_.silent_retry_seconds) {
            pause_before_retry(pause, what);
            return;
        }
    }
    upload_question q;
    q.text = question + text + "\n\nRetry?";
    q.caption = "Partwright";
    q.kind = upload_question::buttons::yes_no;
    if (gui_->ask(q) != wxID_YES)
        std::rethrow_exception(failure);
    pause_before_retry(1000, what);
}

void listing_upload::pause_before_retry(int milliseconds, const std::string& what)
{
    const std::int64_t next = services_.now() + (milliseconds + 999) / 1000;
    entry_.update([&](running_upload& u) {
        u.retrying = what;
        u.next_try = next;
    });
    services_.pause(milliseconds);
    entry_.update([](running_upload& u) { u.retrying.clear(); });
}

void listing_upload::upload_video()
{
    ebay::item& it = listing_.item;
    step(upload_step::video);
    const std::string path = to_utf8(it.video_file);
    // The video resource is created once; a retry sends the bytes again
    // into the same one.
    std::optional<ebay::created_video> created;
    std::int64_t first_failure = 0;
    for (int counter = 0;; ++counter) {
        const ebay::transfer_limits limits = counter == 0 ? ebay::transfer_limits{} : services_.retry_limits;
        try {
            if (!created)
                created = ebay::create_video(access_token(), path, limits);
            ebay::send_video(access_token(), *created, path, limits);
            it.video_id = created->id;
            return;
        } catch (const ebay::transfer_interrupted&) {
            if (counter == 0)
                first_failure = services_.now();
            retry_transfer(std::current_exception(), counter, first_failure, "the video", "Failed to upload video:\n");
        }
    }
}

void listing_upload::note_listed(const std::string& stock_number)
{
    entry_.update([&](running_upload& u) {
        u.item_id = listing_.item.item_id;
        u.stock_number = stock_number;
    });
}

void listing_upload::end_run()
{
    entry_.end();
}

int listing_upload::run()
{
    // A failure that escapes leaves the entry to whoever tells it (the
    // upload runs until its last question is answered): end_run.
    struct end_of_run {
        running_upload_entry& entry;
        int escaping = std::uncaught_exceptions();
        ~end_of_run()
        {
            if (std::uncaught_exceptions() == escaping)
                entry.end();
        }
    } ends{entry_};
    start_tag_picture();
    write_record();
    upload_media();
    const std::map<std::string, std::string> fields = upload_form_fields(copies());
    step(upload_step::listing);
    const sent_listing sent = setting::use_salvagedesk.on() ? send_draft(fields) : list_and_report(fields);
    if (sent.ends_run)
        return *sent.ends_run;
    step(upload_step::finishing);
    services_.print_tag(tag_of(fields, sent.stock_number));
    return 0;
}

void listing_upload::start_tag_picture()
{
    // Its own copy of the names: the thread outlives nothing it reads.
    tag_picture_ = std::async(std::launch::async, [files = listing_.item.picture_files] {
                       return read_tag_picture(files);
                   }).share();
}

void listing_upload::write_record()
{
    ebay::item& it = listing_.item;
    // One UUID for every AddItem of this listing, kept in its record.
    if (it.uuid.empty())
        it.uuid = ebay::new_uuid();
    // The running uploads name the record before it is written, so that
    // History never offers it again while this upload may still list it.
    history_key_ = write_history_record(services_.now(), copies(), [this](const std::string& key) {
        entry_.update([&key](running_upload& u) { u.history_key = key; });
    });
}

void listing_upload::upload_media()
{
    ebay::item& it = listing_.item;
    upload_pictures();
    if (!it.video_file.empty())
        upload_video();
    it.description = replace_image_placeholders(it.description, addresses_);
}

listing_upload::sent_listing listing_upload::send_draft(const std::map<std::string, std::string>& fields)
{
    ebay::item& it = listing_.item;
    std::map<std::string, std::string> draft = fields;
    draft["xml"] = ebay::item_xml(it);
    draft["keywords"] = fields.at("keywords");
    draft["description"] = description_;
    // The seller's template; without one, the plain description the item
    // carries (the built-in welcome page is only the Settings preview's).
    const wxString stored_template = setting::template_html.get();
    draft["template"] = stored_template.empty() ? it.description : to_utf8(stored_template);
    UploaderRequest r("/mkdraft");
    r.not_done = "the draft of \"" + it.title + "\" was not made (History can send it again)";
    r.not_known = "it is not known whether the server made the draft of \"" + it.title + "\"";
    // The server's refusals are in its own words; with incremental
    // inventory the answer is the draft's stock number.
    const bool numbered = setting::incremental_inventory.on();
    expect_text(r, numbered ? std::function<bool(const std::string&)>(is_stock_number) : nullptr, "a stock number",
                {400, 403, 409, 422});
    r.set_multipart(draft);
    sent_listing sent;
    try {
        const std::string reply = r.send();
        if (r.status_code() / 100 == 2) {
            if (numbered) {
                it.item_id = reply;
                sent.stock_number = reply;
            }
        } else {
            ask("Upload item failed:" + platform::reply_words(reply));
        }
    } catch (const platform::unreachable_error&) {
        // The outage's notice told it.
    } catch (const std::exception& e) {
        ask(e.what());
    }
    complete_history_record(history_key_, it, sent.stock_number);
    note_listed(sent.stock_number);
    return sent;
}

listing_upload::sent_listing listing_upload::list_and_report(const std::map<std::string, std::string>& fields)
{
    ebay::item& it = listing_.item;
    sent_listing sent;
    const int site = listing_site(load_category_tree(), it.category_id);
    try {
        add_to_ebay(site);
    } catch (const ebay::error& e) {
        if (!recover(e)) {
            sent.ends_run = 0;
            return sent;
        }
    }
    sent.stock_number = stock_number_text(it, setting::incremental_inventory.on());
    // The item is listed: its record says so before the report, which
    // may end the program.
    complete_history_record(history_key_, it, sent.stock_number);
    complete_earlier_tries(history_key_, it, sent.stock_number);
    note_listed(sent.stock_number);
    step(upload_step::report);
    send_report(fields, sent.stock_number);
    return sent;
}

inventory_tag listing_upload::tag_of(const std::map<std::string, std::string>& fields,
                                     const std::string& stock_number) const
{
    const ebay::item& it = listing_.item;
    auto field = [&](const char* name) {
        auto f = fields.find(name);
        return f == fields.end() ? wxString() : wxString::FromUTF8(f->second);
    };
    inventory_tag tag;
    // A picture that cannot be read just leaves the tag without one.
    if (const wxImage first = tag_picture_.valid() ? tag_picture_.get() : read_tag_picture(it.picture_files);
        first.IsOk())
        tag.picture = first;
    tag.item = wxString::FromUTF8(it.item_id);
    tag.title = wxString::FromUTF8(it.title);
    tag.url = wxString::FromUTF8(it.view_url);
    tag.label = wxString::FromUTF8(it.sku);
    tag.stock_number = wxString::FromUTF8(stock_number);
    tag.mpn = field("mpn");
    tag.price = wxString::FromUTF8(money_shown(it.price));
    if (auto brand = it.specifics.find("Brand"); brand != it.specifics.end() && !brand->second.empty())
        tag.brand = wxString::FromUTF8(*brand->second.begin());
    tag.make = field("make");
    tag.model = field("model");
    tag.year = field("first_year");
    tag.batch_name = listing_.batch_name;
    tag.stock_location = listing_.stock_location;
    tag.mileage = setting::mileage_text.get();
    tag.part_type = part_.title;
    return tag;
}

void listing_upload::send_report(const std::map<std::string, std::string>& fields, const std::string& stock_number)
{
    // A report the server does not take is kept and goes with the next
    // listing's: the item is listed whatever the server says.
    try {
        if (const std::string told =
                send_listing_report({report_path(to_utf8(get_ebay_user()), listing_.item, stock_number), fields});
            !told.empty())
            ask(told);
    } catch (const std::exception& e) {
        ask(e.what());
    }
}

bool listing_upload::recover(const ebay::error& refused)
{
    upload_question q;
    q.caption = "Partwright";
    q.kind = upload_question::buttons::yes_no_cancel;
    bool settled = false;
    switch (classify_refusal(refused)) {
    case refusal::compatibility:
        settled = settle_compatibility_refusal(q);
        break;
    case refusal::category:
        settled = settle_category_refusal(q);
        break;
    case refusal::other:
        settled = settle_other_refusal(refused, q);
        break;
    }
    if (!settled)
        return false;
    add_to_ebay(100);
    return true;
}

bool listing_upload::compatibility_known()
{
    const ebay::item& it = listing_.item;
    if (it.compatibility.empty() || it.compatibility.begin()->second.empty())
        return false;
    const std::string make = it.compatibility.begin()->first;
    const std::string name = it.compatibility.begin()->second.begin()->first;
    // A probe answered with an error gives no values: the vehicle does not
    // count as known, and the seller reads why (an outage of eBay was told
    // by its notice).
    try {
        return !ebay::get_compatibility_values(access_token(), "10063", make, name, nullptr).empty() ||
               !ebay::get_compatibility_values(access_token(), "6763", make, name, nullptr).empty();
    } catch (const platform::unreachable_error&) {
        return false;
    } catch (const std::exception& e) {
        ask(e.what());
        return false;
    }
}

bool listing_upload::settle_compatibility_refusal(upload_question q)
{
    const bool known = compatibility_known();
    q.text = known ? "Part compatibility inputs invalid for selected ebay category" : "Part Compatibility inputs invalid.";
    q.yes_label = "Continue &without compatibility";
    q.no_label = known ? "Change c&ategory" : "&Edit vehicle";
    return settle(
        q, [this] { listing_.item.compatibility.clear(); },
        [this, known] {
            if (known)
                request_category();
            else
                request_model_edit();
        });
}

bool listing_upload::settle_category_refusal(upload_question q)
{
    q.text = "eBay category selected for the part is not valid";
    q.yes_label = "&List in \"Other Parts\" category";
    q.no_label = "&Edit part";
    return settle(q, [this] { listing_.item.category_id = "6755"; }, [this] { request_part_edit(); });
}

void listing_upload::report_refusal(const ebay::error& refused)
{
    // The seller settles the refusal whether or not the maker's server
    // hears of it.
    try {
        AuthorizedRequest report("/addfaileditem", true);
        report.not_done = "eBay's refusal of \"" + listing_.item.title + "\" was not reported";
        expect_text(report);
        report.set_multipart({{"request", refused.request}, {"response", refused.reply}});
        report.send();
    } catch (const platform::unreachable_error&) {
        // The outage's notice told it.
    } catch (const std::exception& e) {
        ask(e.what());
    }
}

bool listing_upload::settle_other_refusal(const ebay::error& refused, upload_question q)
{
    report_refusal(refused);
    q.text = refused.what();
    q.yes_label = "&Edit model";
    q.no_label = "&Edit part";
    return settle(q, [this] { request_model_edit(); }, [this] { request_part_edit(); });
}

bool listing_upload::settle(const upload_question& q, const std::function<void()>& yes,
                            const std::function<void()>& no)
{
    const int answer = gui_->ask(q);
    if (answer == wxID_YES)
        yes();
    else if (answer == wxID_NO)
        no();
    else
        return false;
    return true;
}

void listing_upload::add_to_ebay(int site)
{
    ebay::item& it = listing_.item;
    const ebay::item sent = it;
    // Until eBay's answer is read, whether the part is listed is not known:
    // the record, with the UUID that keeps it from being listed twice, is
    // kept. A refusal is an answer (the part is not listed).
    history_record::outcome_unknown.set(history_key_, 1);
    ebay::add_result added{};
    try {
        added = ebay::add_item(access_token(), it, site);
    } catch (const ebay::error&) {
        history_record::outcome_unknown.set(history_key_, 0);
        throw;
    }
    // An earlier try of this listing was listed (its answer was lost): the
    // listing is made, as that item, and goes on as listed, with the values
    // eBay keeps for it.
    if (added == ebay::add_result::listed_before)
        ask("\"" + it.title + "\" was already listed as item " + it.item_id +
            " by an earlier try: it is not listed twice." + changes_not_on_ebay(sent, it));
}

void listing_upload::request_model_edit()
{
    ebay::item& it = listing_.item;
    if (it.compatibility.empty() || it.compatibility.begin()->second.empty())
        return;
    const std::string make = it.compatibility.begin()->first;
    const auto& first_model = *it.compatibility.begin()->second.begin();
    const std::string name = first_model.first;
    int year = 0;
    if (!first_model.second.empty() && !first_model.second.begin()->second.empty())
        year = static_cast<int>(*first_model.second.begin()->second.begin());

    std::vector<model> models = get_models();
    for (model& m : models) {
        if (to_utf8(m.make) != make)
            continue;
        for (size_t r = 0; r < m.ranges.size(); ++r) {
            const modelrange& range = m.ranges[r];
            if (to_utf8(range.name) != name || range.firstyear > year || year > range.lastyear)
                continue;
            const std::uint32_t opened = m.hash();
            if (!gui_->edit_model(m))
                continue;
            if (!save_edited_model(opened, m)) {
                ask(model_edit_not_kept(m));
                return;
            }
            it.compatibility.clear();
            auto& submodels = it.compatibility[to_utf8(m.make)];
            if (!m.ranges.empty()) {
                const modelrange& edited = m.ranges.front();
                // "--" marks a model line without submodel.
                const std::string submodel = edited.submodel == "--" ? std::string() : to_utf8(edited.submodel);
                auto& years = submodels[to_utf8(edited.name)][submodel];
                for (int y = edited.firstyear; y <= edited.lastyear; ++y)
                    years.insert(static_cast<unsigned>(y));
            }
            return;
        }
    }
}

void listing_upload::request_part_edit()
{
    if (std::optional<part> edited = gui_->edit_part(part_.record))
        apply_part_template(*edited, listing_.item);
}

void listing_upload::request_category()
{
    const unsigned current = static_cast<unsigned>(std::atoi(listing_.item.category_id.c_str()));
    if (std::optional<unsigned> chosen = gui_->choose_category(current, part_.record))
        listing_.item.category_id = std::to_string(*chosen);
}
