#include "listing/listingupload.h"

#include "listing/applyparttemplate.h"
#include "core/modelstore.h"
#include "core/moneytext.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/categories.h"
#include "ebay/compatibility.h"
#include "ebay/error.h"
#include "ebay/listingcalls.h"
#include "ebay/pictureupload.h"
#include "listing/uploadsteps.h"
#include "pictures/pictureops.h"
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
#include <future>
#include <optional>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

std::string access_token()
{
    return to_utf8(get_ebay_access_token());
}

// Temporary picture copies, removed when the upload ends however it ends.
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
        paths_.push_back(reserved);
        wxString name = reserved + "." + wxFileName(like).GetExt();
        paths_.push_back(name);
        return name;
    }

private:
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

transfer_outcome transfer_picture(const std::string& path, ebay::transfer_limits limits)
{
    transfer_outcome o;
    try {
        std::string token = access_token();
        if (token.empty()) {
            o.via_server = true;
            UploaderRequest r("/uploadpic");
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

upload_services upload_services::standard()
{
    upload_services s;
    s.pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    s.now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    s.print_tag = print_inventory_tag;
    return s;
}

listing_upload::listing_upload(const listing& l, const std::string& description, const model& vehicle,
                               const part& templ, int purchase_price, int year, int speedo_mileage,
                               std::shared_ptr<upload_gui> gui, upload_services services)
    : listing_(l), part_(templ), model_(vehicle), description_(description), year_(year),
      purchase_price_(purchase_price), speedo_mileage_(speedo_mileage), gui_(std::move(gui)),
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

void listing_upload::upload_pictures()
{
    ebay::item& it = listing_.item;
    wxImage watermark;
    const wxString watermark_path = setting::watermark.get();
    if (!watermark_path.empty() && !(watermark = load_stored_picture(watermark_path)).IsOk())
        ask("Failed to load watermark at " + to_utf8(watermark_path));
    const int crop = setting::auto_crop.get();

    // What each transfer sends: the picture itself, or a copy prepared
    // (turned, cropped, watermarked) in its slot, so that preparing one
    // picture never holds up the transfers of the others.
    struct job {
        wxString source;
        bool prepare = false;   // goes up as a copy turned, cropped or watermarked
        wxString prepared;      // the copy's name
        int index = 0;
        bool mark = false;
    };
    // Declared before the transfers, which use them until they are joined.
    temp_copies copies;
    std::vector<job> jobs;
    const size_t first_index = it.pictures.size();
    for (size_t i = 0; i < it.picture_files.size(); ++i) {
        job j;
        j.source = it.picture_files[i];
        j.index = static_cast<int>(first_index + i);
        j.mark = watermark.IsOk() && j.index == 0;
        // A picture with an EXIF orientation goes up upright, as the
        // prepared ones do, so that the set agrees however eBay reads the tag.
        j.prepare = j.mark || crop != 0 || !picture_uploads_as_stored(j.source);
        if (j.prepare)
            j.prepared = copies.make(j.source);
        jobs.push_back(j);
    }

    const wxImage no_watermark;
    std::counting_semaphore<64> slots(std::min(64u, std::max(1u, services_.transfers)));
    std::atomic<bool> cancelled{false};
    std::vector<std::future<transfer_outcome>> running;
    // Set before the futures are joined on every way out, so that transfers
    // not yet begun do not begin.
    struct cancel_on_exit {
        std::atomic<bool>& flag;
        ~cancel_on_exit() { flag = true; }
    };

    // Each transfer takes a slot when one is free, whichever ended: the
    // transfers run as many at a time as there are slots, never in waves.
    auto start = [&](size_t i, ebay::transfer_limits limits) {
        return std::async(std::launch::async, [&slots, &cancelled, &watermark, &no_watermark, crop, &j = jobs[i], limits] {
            slots.acquire();
            struct release {
                std::counting_semaphore<64>& s;
                ~release() { s.release(); }
            } r{slots};
            if (cancelled)
                return transfer_outcome{{}, std::make_exception_ptr(std::runtime_error("cancelled")), true, {}};
            // Prepared once; a transfer tried again sends what the first sent.
            std::string unprepared;
            if (j.prepare) {
                j.prepare = false;
                if (j.prepared.empty())
                    unprepared = "No temporary file could be made in " + to_utf8(wxFileName::GetTempDir()) + ".";
                else if (prepare_picture(j.source, j.index, crop, j.mark ? watermark : no_watermark, j.prepared,
                                         &unprepared))
                    j.source = j.prepared;
                else if (unprepared.empty())
                    unprepared = "The picture could not be prepared.";
            }
            transfer_outcome o = transfer_picture(to_utf8(j.source), limits);
            o.unprepared = std::move(unprepared);
            return o;
        });
    };

    const int total = static_cast<int>(it.picture_files.size());
    std::vector<bool> told_unprepared(jobs.size(), false);
    entry_.update([total](running_upload& u) {
        u.step = upload_step::pictures;
        u.pictures_done = 0;
        u.pictures_total = total;
    });
    {
        cancel_on_exit guard{cancelled};
        for (size_t i = 0; i < jobs.size(); ++i)
            running.push_back(start(i, {}));

        for (size_t i = 0; i < running.size(); ++i) {
            std::int64_t first_failure = 0;
            for (int counter = 0;; ++counter) {
                transfer_outcome o = running[i].get();
                // Said once, also when the transfer is tried again.
                if (!o.unprepared.empty() && !told_unprepared[i]) {
                    told_unprepared[i] = true;
                    ask("Failed to load " + to_utf8(it.picture_files[i]) + "\n" + o.unprepared +
                        "\nThe picture goes up as it is stored: not turned upright, cropped or watermarked.");
                }
                if (!o.error) {
                    it.pictures.push_back(o.pic.url);
                    addresses_[static_cast<int>(addresses_.size()) + 1] = best_picture_address(o.pic);
                    entry_.update([](running_upload& u) { ++u.pictures_done; });
                    break;
                }
                if (o.via_server)
                    std::rethrow_exception(o.error);
                if (counter == 0)
                    first_failure = services_.now();
                retry_transfer(o.error, counter, first_failure,
                               "picture " + std::to_string(i + 1) + " of " + std::to_string(total),
                               "Failed to upload picture:\n");
                running[i] = start(i, services_.retry_limits);
            }
        }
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
    ebay::item& it = listing_.item;
    // The record comes first: whatever becomes of the transfers, History can
    // list the listing again.
    // One UUID for every AddItem of this listing, kept in its record.
    if (it.uuid.empty())
        it.uuid = ebay::new_uuid();
    const upload_copies copies{it, model_, part_, description_, year_, purchase_price_, speedo_mileage_};
    // The running uploads name the record before it is written, so that
    // History never offers it again while this upload may still list it.
    history_key_ = write_history_record(services_.now(), copies, [this](const std::string& key) {
        entry_.update([&key](running_upload& u) { u.history_key = key; });
    });

    upload_pictures();
    if (!it.video_file.empty())
        upload_video();
    it.description = replace_image_placeholders(it.description, addresses_);

    const std::map<std::string, std::string> fields = upload_form_fields(copies);
    const bool incremental = setting::incremental_inventory.on();

    std::string stock_number;
    unsigned status = 0;
    step(upload_step::listing);
    if (setting::use_salvagedesk.on()) {
        std::map<std::string, std::string> draft = fields;
        draft["xml"] = ebay::item_xml(it);
        draft["keywords"] = fields.at("keywords");
        draft["description"] = description_;
        // The seller's template; without one, the plain description the item
        // carries (the built-in welcome page is only the Settings preview's).
        const wxString stored_template = setting::template_html.get();
        draft["template"] = stored_template.empty() ? it.description : to_utf8(stored_template);
        UploaderRequest r("/mkdraft");
        r.set_multipart(draft);
        const std::string reply = r.send();
        status = r.status_code();
        if (status == 200) {
            if (incremental) {
                it.item_id = reply;
                stock_number = reply;
            }
        } else {
            ask("Upload item failed:" + reply);
        }
        complete_history_record(history_key_, it, stock_number);
    } else {
        const int site = listing_site(load_category_tree(), it.category_id);
        try {
            add_to_ebay(site);
        } catch (const ebay::error& e) {
            if (!recover(e))
                return 0;
        }
        stock_number = stock_number_text(it, incremental);
        // The item is listed: its record says so before the report, which
        // may end the program.
        complete_history_record(history_key_, it, stock_number);
        complete_earlier_tries(history_key_, it, stock_number);
        step(upload_step::report);
        bool ended = false;
        status = send_report(fields, stock_number, ended);
        if (ended)
            return -1;
    }

    step(upload_step::finishing);
    wxImage first;
    bool has_picture = false;
    if (!it.picture_files.empty()) {
        // A picture that cannot be read just leaves the tag without one.
        first = load_label_picture(it.picture_files[0]);
        has_picture = first.IsOk();
    }
    auto field = [&](const char* name) {
        auto f = fields.find(name);
        return f == fields.end() ? wxString() : wxString::FromUTF8(f->second);
    };
    auto brand = it.specifics.find("Brand");
    services_.print_tag(wxString::FromUTF8(it.item_id), wxString::FromUTF8(it.title), wxString::FromUTF8(it.view_url),
                        wxString::FromUTF8(it.sku), has_picture ? &first : nullptr, wxString::FromUTF8(stock_number),
                        field("mpn"), wxString::FromUTF8(money_shown(money::from_dollars(it.price).value_or(money()))),
                        brand != it.specifics.end() && !brand->second.empty()
                            ? wxString::FromUTF8(*brand->second.begin())
                            : wxString(),
                        field("make"), field("model"), field("first_year"), listing_.batch_name,
                        listing_.stock_location, setting::mileage_text.get(), part_.title);

    if (status != 200) {
        ask("Failed to connect to server. Status code: " + std::to_string(status));
        gui_->end_process(-1);
        return -1;
    }
    return 0;
}

unsigned listing_upload::send_report(const std::map<std::string, std::string>& fields, const std::string& stock_number,
                                     bool& ended)
{
    for (int failures = 1;; ++failures) {
        try {
            ServerRequest r(report_path(to_utf8(get_ebay_user()), listing_.item, stock_number), true);
            r.set_multipart(fields);
            r.send();
            return r.status_code();
        } catch (const std::exception& e) {
            if (failures % 5 == 0) {
                upload_question q;
                q.text = std::string("Failed to connect to server: ") + e.what() + ". Retry?";
                q.caption = "Partwright";
                q.kind = upload_question::buttons::yes_no;
                if (gui_->ask(q) != wxID_YES) {
                    gui_->end_process(-1);
                    ended = true;
                    return 0;
                }
            }
            services_.pause(1000);
        }
    }
}

bool listing_upload::recover(const ebay::error& refused)
{
    ebay::item& it = listing_.item;
    upload_question q;
    q.caption = "Partwright";
    q.kind = upload_question::buttons::yes_no_cancel;
    switch (classify_refusal(refused)) {
    case refusal::compatibility: {
        bool known = false;
        if (!it.compatibility.empty() && !it.compatibility.begin()->second.empty()) {
            const std::string make = it.compatibility.begin()->first;
            const std::string name = it.compatibility.begin()->second.begin()->first;
            // A probe answered with an error gives no values: the vehicle
            // does not count as known, and the seller reads why.
            try {
                known = !ebay::get_compatibility_values(access_token(), "10063", make, name, nullptr).empty() ||
                        !ebay::get_compatibility_values(access_token(), "6763", make, name, nullptr).empty();
            } catch (const std::exception& e) {
                ask(e.what());
            }
        }
        q.text = known ? "Part compatibility inputs invalid for selected ebay category" : "Part Compatibility inputs invalid.";
        q.yes_label = "Continue &without compatibility";
        q.no_label = known ? "Change c&ategory" : "&Edit vehicle";
        const int answer = gui_->ask(q);
        if (answer == wxID_YES)
            it.compatibility.clear();
        else if (answer == wxID_NO && known)
            request_category();
        else if (answer == wxID_NO)
            request_model_edit();
        else
            return false;
        break;
    }
    case refusal::category: {
        q.text = "eBay category selected for the part is not valid";
        q.yes_label = "&List in \"Other Parts\" category";
        q.no_label = "&Edit part";
        const int answer = gui_->ask(q);
        if (answer == wxID_YES)
            it.category_id = "6755";
        else if (answer == wxID_NO)
            request_part_edit();
        else
            return false;
        break;
    }
    case refusal::other: {
        // The seller settles the refusal whether or not the maker's server
        // hears of it.
        try {
            AuthorizedRequest report("/addfaileditem", true);
            report.set_multipart({{"request", refused.request}, {"response", refused.reply}});
            report.send();
            if (report.status_code() != 200)
                ask("The refusal could not be reported to the server. Status code: " +
                    std::to_string(report.status_code()));
        } catch (const std::exception& e) {
            ask(std::string("The refusal could not be reported to the server: ") + e.what());
        }
        q.text = refused.what();
        q.yes_label = "&Edit model";
        q.no_label = "&Edit part";
        const int answer = gui_->ask(q);
        if (answer == wxID_YES)
            request_model_edit();
        else if (answer == wxID_NO)
            request_part_edit();
        else
            return false;
        break;
    }
    }
    add_to_ebay(100);
    return true;
}

void listing_upload::add_to_ebay(int site)
{
    ebay::item& it = listing_.item;
    // An earlier try of this listing was listed (its answer was lost): the
    // listing is made, as that item, and goes on as listed.
    if (ebay::add_item(access_token(), it, site) == ebay::add_result::listed_before)
        ask("\"" + it.title + "\" was already listed as item " + it.item_id +
            " by an earlier try: it is not listed twice.");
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
            if (!gui_->edit_model(m))
                continue;
            save_models(models, true);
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
    if (std::optional<part> edited = gui_->edit_part(part_.hash()))
        apply_part_template(*edited, listing_.item);
}

void listing_upload::request_category()
{
    const unsigned current = static_cast<unsigned>(std::atoi(listing_.item.category_id.c_str()));
    if (std::optional<unsigned> chosen = gui_->choose_category(current, part_.hash()))
        listing_.item.category_id = std::to_string(*chosen);
}
