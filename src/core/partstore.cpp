#include "core/partstore.h"

#include "core/cataloguestores.h"
#include "core/moneytext.h"
#include "core/gateddownload.h"
#include "platform/guarded.h"
#include "core/oldparts.h"
#include "core/partjson.h"
#include "core/savequeues.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/waitevent.h"
#include "platform/background.h"
#include "platform/httprequest.h"
#include "platform/offthread.h"
#include "platform/notices.h"
#include "platform/noanswerwords.h"
#include "platform/replywords.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

namespace {

const char* const parts_path = "/parts.json";

struct parts_state {
    // partsready. Quiet: the caller that finds no list asks again and tells
    // that failure.
    gated_download download{parts_path, false, on_parts_loaded,
                            {.not_done = "the part templates were not loaded", .quiet = true}};
    // The downloaded list, read on the network thread, until get_parts takes it.
    guarded<std::optional<std::vector<part>>> pending;
    guarded<std::function<void()>> rolled_back;   // watch_template_roll_backs
};

// What the server holds of each template, by record, and how many saves of
// each are not ended yet: under the parts' lock, with the list.
struct server_side {
    std::map<std::uint64_t, part> held;
    std::map<std::uint64_t, int> unended;
};

server_side& server_copies()
{
    static auto* s = new server_side;
    return *s;
}

// The list as downloaded is what the server holds. Under the parts' lock.
void keep_as_held(const std::vector<part>& list)
{
    server_side& side = server_copies();
    side.held.clear();
    for (const part& p : list)
        side.held.emplace(p.record, p);
}

// Never destroyed: a completion may still run while the process ends.
parts_state& shared_parts_state()
{
    static auto* s = new parts_state;
    return *s;
}

guarded<store_categories_source>& installed_source()
{
    static auto* s = new guarded<store_categories_source>;
    return *s;
}

std::map<wxString, std::string> store_categories()
{
    const store_categories_source source = installed_source().copy();
    return source ? source() : std::map<wxString, std::string>();
}

// The request that sends one template: the form fields "part" and "token",
// and the picture file "image" when the template has no picture address and
// its local picture exists.
std::string template_text(const part& p)
{
    return "the part template \"" + to_utf8(p.title) + "\"";
}

std::unique_ptr<ServerRequest> save_request(const part& p)
{
    const std::int64_t store_category =
        p.store_category.empty() ? 0 : store_category_number(p.store_category, store_categories());
    std::map<std::string, std::string> fields;
    fields["part"] = write_part_json(p, store_category);
    std::map<std::string, std::string> files;
    if (p.image.empty()) {
        const std::string picture = to_utf8(p.image_file());
        std::error_code ec;
        if (std::filesystem::is_regular_file(picture, ec))
            files["image"] = picture;
    }
    fields["token"] = to_utf8(get_ebay_access_token());
    auto request = std::make_unique<ServerRequest>(parts_path, true);
    request->not_done = template_text(p) + " was not saved";
    request->not_known = "it is not known whether the server has " + template_text(p);
    request->set_multipart(std::move(fields), files.empty() ? nullptr : &files);
    return request;
}

// The id the server gives a new template; "ok" (a template it knew) and any
// reply that is no whole number are no id.
int part_id_of_reply(const std::string& reply)
{
    return read_whole_number(reply).value_or(0);
}

// The message of a refused save; nothing when the save was taken.
std::optional<std::string> save_refusal(unsigned status, const std::string& reply)
{
    if (status / 100 == 2)
        return std::nullopt;
    return "Failed to save parts: " + platform::said_of("the maker's server", platform::no_answer_words(status)) +
           ".\n" + platform::reply_words(reply);
}

// The saves and deletions of templates, one at a time, in the order the
// seller made them, off the calling thread (the token may need renewing
// first, a request of its own). The program owns the queue.
save_queue& part_saves()
{
    return save_queues::current().get<save_queue>("parts", [] { return std::make_unique<save_queue>("parts"); });
}

// Sends one template; the message of a refusal, nothing when the server
// took it. A template sent before its id came back takes it from the list
// (found as the same record, whatever was renamed meanwhile).
std::optional<std::string> post_part(part copy)
{
    if (copy.id == 0) {
        parts_ref parts;
        if (const part* listed = find_record(*parts, copy.record))
            copy.id = listed->id;
    }
    auto request = save_request(copy);
    const std::string reply = request->send();
    if (auto refused = save_refusal(request->status_code(), reply))
        return refused;
    // The list may have changed since the save was sent: the template is
    // found again as its record, and when it is gone the id is dropped.
    parts_ref parts;
    if (copy.id == 0)
        copy.id = part_id_of_reply(reply);
    if (part* listed = find_record(*parts, copy.record); listed && listed->id == 0)
        listed->id = copy.id;
    server_copies().held.insert_or_assign(copy.record, std::move(copy));
    return std::nullopt;
}

// A save or deletion of the record is queued. Under the parts' lock.
void save_begins(std::uint64_t record)
{
    ++server_copies().unended[record];
}

// A save or deletion of the record has ended: when it was the last one and
// it was not taken, the list gets the template back as the server holds it.
void save_ends(std::uint64_t record, bool taken)
{
    bool rolled_back = false;
    {
        parts_ref parts;
        server_side& side = server_copies();
        auto unended = side.unended.find(record);
        // A later save of the record still on its way is the seller's
        // latest word: the list shows it.
        if (unended == side.unended.end() || --unended->second > 0)
            return;
        side.unended.erase(unended);
        if (taken)
            return;
        const auto held = side.held.find(record);
        const auto listed =
            std::find_if(parts->begin(), parts->end(), [record](const part& p) { return p.record == record; });
        if (held == side.held.end()) {
            if (listed != parts->end())
                parts->erase(listed);
        } else if (listed != parts->end()) {
            *listed = held->second;
        } else {
            parts->push_back(held->second);
        }
        rolled_back = true;
    }
    if (rolled_back)
        if (const auto told = shared_parts_state().rolled_back.copy())
            told();
}

std::string record_key(const part& p)
{
    return std::to_string(p.record);
}

}

parts_ref::parts_ref() : store_(part_store().locked()) {}

parts_ref get_parts(bool prefetch)
{
    parts_state& s = shared_parts_state();
    if (prefetch) {
        s.download.start();
        return parts_ref();
    }
    {
        parts_ref parts;
        if (!parts->empty() || parts.read())
            return parts;
    }
    // What follows waits for a download: never on the GUI thread, whose
    // windows take the list through with_parts (catalogueforwindow.h).
    platform::refuse_wait_on_gui_thread(parts_path);
    s.download.wait();
    {
        parts_ref parts;
        if (!parts->empty() || parts.read())
            return parts;
    }
    // Downloaded and read without the list's lock, so that completions and
    // other readers are not held up meanwhile.
    std::optional<std::vector<part>> fetched;
    s.pending.locked()->swap(fetched);
    std::vector<part> list;
    if (fetched) {
        list = read_registry_parts();
        if (list.empty())
            list = std::move(*fetched);
    } else {
        AuthorizedRequest request(parts_path, false);
        expect_json(request);
        request.not_done = "the part templates were not loaded";
        list = parse_parts(request.send());
    }
    parts_ref parts;
    if (parts->empty()) {
        keep_as_held(list);
        *parts = std::move(list);
    }
    parts.read() = true;
    return parts;
}

std::optional<std::vector<part>> parts_at_hand()
{
    parts_ref parts;
    if (parts->empty() && !parts.read())
        return std::nullopt;
    return *parts;
}

void on_parts_loaded(HttpRequest*, const std::string& reply)
{
    // Read whole before it is kept: a reply of another shape is no list.
    std::vector<part> list = read_parts_json(reply);
    *shared_parts_state().pending.locked() = std::move(list);
}

std::vector<part> parse_parts(const std::string& body)
{
    std::vector<part> older = read_registry_parts();
    if (!older.empty())
        return older;
    return read_parts_json(body);
}

part* find_part(std::vector<part>& list, std::uint32_t hash)
{
    for (part& p : list)
        if (p.hash() == hash)
            return &p;
    return nullptr;
}

part* find_record(std::vector<part>& list, std::uint64_t record)
{
    for (part& p : list)
        if (p.record == record)
            return &p;
    return nullptr;
}

void part::save(std::function<void()> taken) const
{
    // The template is usually an element of the list: copied under its lock.
    part copy;
    {
        parts_ref lock;
        copy = *this;
        save_begins(copy.record);
    }
    save_queue::job job;
    job.record = record_key(copy);
    job.what = template_text(copy);
    job.after = [record = copy.record, taken = std::move(taken)](bool saved) {
        save_ends(record, saved);
        if (saved && taken)
            platform::post_to_gui_thread(taken);
    };
    job.send = [copy = std::move(copy)] { return post_part(copy); };
    part_saves().push(std::move(job));
}

int save_part_now(const part& p)
{
    auto request = save_request(p);
    const std::string reply = request->send();
    if (auto refused = save_refusal(request->status_code(), reply)) {
        platform::show_message(*refused);
        return 0;
    }
    return part_id_of_reply(reply);
}

void upload_older_parts()
{
    for (const part& p : read_registry_parts())
        save_part_now(p);
}

void part::remove() const
{
    std::string body;
    save_queue::job job;
    {
        parts_ref lock;
        body = write_part_remove_json(*this);
        job.record = record_key(*this);
        job.what = "the deletion of " + template_text(*this);
        save_begins(record);
    }
    job.after = [record = record](bool taken) {
        if (taken) {
            parts_ref lock;
            server_copies().held.erase(record);
        }
        save_ends(record, taken);
    };
    job.send = [body = std::move(body), what = template_text(*this)]() -> std::optional<std::string> {
        AuthorizedRequest request(parts_path, true);
        request.not_done = what + " was not deleted";
        request.not_known = "it is not known whether the server deleted " + what;
        request.verb = "DELETE";
        request.body = body;
        const std::string reply = request.send();
        if (request.status_code() != 200)
            return "Failed to delete part: " + platform::reply_words(reply);
        return std::nullopt;
    };
    part_saves().push(std::move(job));
}

void watch_template_roll_backs(std::function<void()> rolled_back)
{
    *shared_parts_state().rolled_back.locked() = std::move(rolled_back);
}

void set_store_categories_source(store_categories_source source)
{
    *installed_source().locked() = std::move(source);
}

bool parts_prefetched_for_tests()
{
    parts_state& s = shared_parts_state();
    s.download.wait();
    return s.pending.locked()->has_value();
}

void reset_parts_for_tests()
{
    parts_state& s = shared_parts_state();
    s.download.reset();
    s.pending.locked()->reset();
    parts_ref parts;
    parts.read() = false;
}
