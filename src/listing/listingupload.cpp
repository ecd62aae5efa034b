#include "listing/listingupload.h"

#include "core/moneytext.h"
#include "core/serverrequest.h"
#include "core/settingkeys.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/categories.h"
#include "ebay/error.h"
#include "ebay/listingcalls.h"
#include "ebay/pictureupload.h"
#include "listing/keptreports.h"
#include "listing/picturetransfers.h"
#include "listing/uploadgui.h"
#include "listing/uploadsteps.h"
#include "pictures/pictureops.h"
#include "platform/offthread.h"
#include "platform/outages.h"
#include "platform/replywords.h"
#include "settings/inventorytags.h"

#include <wx/defs.h>
#include <wx/image.h>

#include <chrono>
#include <ctime>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string access_token()
{
    return to_utf8(get_ebay_access_token());
}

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
    return ask_in_upload(*gui_, q);
}

upload_copies listing_upload::copies() const
{
    return {listing_.item, model_, part_, description_, donor_};
}

void listing_upload::upload_pictures()
{
    ebay::item& it = listing_.item;
    picture_upload_plan plan;
    plan.files = it.picture_files;
    plan.first_place = it.pictures.size();
    plan.crop = auto_crop_mode();
    plan.watermark = setting::watermark.get().Clone();
    plan.transfers = services_.transfers;
    plan.preparations = services_.preparations;
    picture_upload_steps steps;
    steps.tell = [this](const std::string& text) { ask(text); };
    steps.begun = [this](int total) {
        entry_.update([total](running_upload& u) {
            u.step = upload_step::pictures;
            u.pictures_done = 0;
            u.pictures_total = total;
        });
    };
    steps.received = [this, &it](const ebay::picture& sent) {
        it.pictures.push_back(sent.url);
        addresses_[static_cast<int>(addresses_.size()) + 1] = best_picture_address(sent);
        entry_.update([](running_upload& u) { ++u.pictures_done; });
    };
    steps.retry = [this](std::exception_ptr failure, int counter, std::int64_t first_failure, const std::string& what,
                         const std::string& question) {
        retry_transfer(failure, counter, first_failure, what, question);
    };
    // An outage of the maker's server ends the upload as it was thrown:
    // run_upload tells it by the press's one word.
    steps.server_failed = [](std::exception_ptr failure) { std::rethrow_exception(failure); };
    steps.now = services_.now;
    steps.retry_limits = services_.retry_limits;
    send_pictures(plan, steps);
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
    // The question is the press's one word: an outage the tries began is
    // told in it (its notice says what was not done), and a No ends the
    // upload without another word.
    const std::string outage = platform::take_held_outage_notices();
    upload_question q;
    q.text = (outage.empty() ? question + text : outage) + "\n\nRetry?";
    q.caption = "Partwright";
    q.kind = upload_question::buttons::yes_no;
    if (ask_in_upload(*gui_, q) != wxID_YES)
        throw upload_told_failure(q.text);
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
            if (std::uncaught_exceptions() != escaping)
                return;
            // What the upload's press holds is its word, told while the
            // upload still counts as running: a close waits for it.
            platform::tell_held_words();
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
    tag_picture_ = platform::result_in_background([files = listing_.item.picture_files] {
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
    } catch (const platform::unreachable_error& e) {
        // One word: the outage's notice, or a line when it was told before.
        platform::tell_outage_failure(e);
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

