#include "core/partstore.h"

#include "core/cataloguestores.h"
#include "core/cdecimal.h"
#include "core/gateddownload.h"
#include "core/oldparts.h"
#include "core/partjson.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "platform/offthread.h"
#include "platform/notices.h"

#include <filesystem>
#include <map>
#include <memory>

namespace {

const char* const parts_path = "/parts.json";

struct parts_state {
    gated_download download{parts_path, false, on_parts_loaded};   // partsready
    std::mutex lock;       // guards pending
    std::string pending;   // the downloaded reply until it is parsed
};

// Never destroyed: a completion may still run while the process ends.
parts_state& shared_parts_state()
{
    static auto* s = new parts_state;
    return *s;
}

std::mutex& source_lock()
{
    static auto* m = new std::mutex;
    return *m;
}

store_categories_source& installed_source()
{
    static auto* s = new store_categories_source;
    return *s;
}

std::map<wxString, std::string> store_categories()
{
    store_categories_source source;
    {
        std::lock_guard lock(source_lock());
        source = installed_source();
    }
    return source ? source() : std::map<wxString, std::string>();
}

// The request that sends one template: the form fields "part" and "token",
// and the picture file "image" when the template has no picture address and
// its local picture exists.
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
    request->set_multipart(std::move(fields), files.empty() ? nullptr : &files);
    return request;
}

// Reports a refused save; true when the save was taken.
bool save_taken(unsigned status, const std::string& reply)
{
    if (status / 100 == 2)
        return true;
    platform::show_message("Failed to save parts: " + std::to_string(status) + "\n" + reply);
    return false;
}

}

parts_ref::parts_ref() : lock_(partlock()), list_(&partlist()) {}

parts_ref get_parts(bool prefetch)
{
    parts_state& s = shared_parts_state();
    if (prefetch) {
        s.download.start();
        return parts_ref();
    }
    s.download.wait();
    {
        parts_ref parts;
        if (!parts->empty())
            return parts;
    }
    // Downloaded and read without the list's lock, so that completions and
    // other readers are not held up meanwhile.
    std::string body;
    {
        std::lock_guard lock(s.lock);
        body.swap(s.pending);
    }
    if (body.empty()) {
        AuthorizedRequest request(parts_path, false);
        body = request.send();
    }
    std::vector<part> list = parse_parts(body);
    parts_ref parts;
    if (parts->empty())
        *parts = std::move(list);
    return parts;
}

void on_parts_loaded(HttpRequest* request, const std::string& reply)
{
    try {
        const unsigned status = request->status_code();
        if (status < 200 || status > 299) {
            platform::show_message("Failed to load parts database: " + std::to_string(status));
            return;
        }
        std::lock_guard lock(shared_parts_state().lock);
        shared_parts_state().pending = reply;
    } catch (const std::exception& e) {
        platform::show_message(std::string("Failed to load parts database: ") + e.what());
    }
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

void part::save() const
{
    // The template is usually an element of the list: copied under its lock.
    part copy;
    {
        parts_ref lock;
        copy = *this;
    }
    // The token may need renewing first, a request of its own: the request
    // is made off the calling thread, which may be the GUI thread.
    platform::run_off_gui_thread<void>(nullptr, [copy = std::move(copy)] {
        const std::uint32_t hash = copy.hash();
        save_request(copy).release()->send_async(
            [hash](HttpRequest* request, const std::string& reply) { on_part_saved(request, reply, hash); });
    }, {});
}

void on_part_saved(HttpRequest* request, const std::string& reply, std::uint32_t part_hash)
{
    if (!save_taken(request->status_code(), reply))
        return;
    // The list may have changed since the save was sent: the template is
    // found again by its identity, and when it is gone the id is dropped.
    parts_ref parts;
    for (part& p : *parts) {
        if (p.hash() == part_hash && p.id == 0) {
            p.id = leading_int(reply);
            return;
        }
    }
}

int save_part_now(const part& p)
{
    auto request = save_request(p);
    const std::string reply = request->send();
    if (!save_taken(request->status_code(), reply))
        return 0;
    return leading_int(reply);
}

void upload_older_parts()
{
    for (const part& p : read_registry_parts())
        save_part_now(p);
}

void part::remove() const
{
    std::string body;
    {
        parts_ref lock;
        body = write_part_remove_json(*this);
    }
    auto request = std::make_unique<AuthorizedRequest>(parts_path, true);
    request->verb = "DELETE";
    request->body = std::move(body);
    request.release()->send_async(on_part_deleted);
}

void on_part_deleted(HttpRequest* request, const std::string& reply)
{
    if (request->status_code() != 200)
        platform::show_message("Failed to delete part: " + reply);
}

void set_store_categories_source(store_categories_source source)
{
    std::lock_guard lock(source_lock());
    installed_source() = std::move(source);
}

void reset_parts_for_tests()
{
    parts_state& s = shared_parts_state();
    s.download.reset();
    std::lock_guard lock(s.lock);
    s.pending.clear();
}
