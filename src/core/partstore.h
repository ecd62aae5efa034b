#pragma once
// The part templates of the catalogue, kept on the maker's server as
// "/parts.json" and cached in part_store() (cataloguestores.h), under its
// lock.
//
// The main window starts the download once while it is built
// (get_parts(true)); every later caller waits for that download and the
// first one parses it. The gate (partsready) is released whatever becomes of
// the download: a refused reply, a transfer that fails, a reply that cannot
// be handled. The first get_parts(false) after a failed download downloads
// again, synchronously.
//
// Every reader and writer of the list holds its lock: get_parts hands the
// list out together with the lock (parts_ref). Hold it briefly and never
// while waiting for another thread (a dialog shown by a worker request, the
// gate): copy the template out, edit the copy, then take the list again to
// put it back, finding it by part::record (a rename, or a refused save
// rolled back meanwhile, changes part::hash).
#include "core/cataloguestores.h"
#include "core/part.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <optional>
#include <vector>

class HttpRequest;

// The template list with its lock held for the life of the object.
class parts_ref {
public:
    parts_ref();
    std::vector<part>& operator*() const { return store_->list; }
    std::vector<part>* operator->() const { return &store_->list; }
    std::vector<part>& list() const { return store_->list; }
    // Whether the list was read (catalogue_list::read).
    bool& read() const { return store_->read; }

private:
    catalogue_store<catalogue_list<part>>::handle store_;
};

// prefetch true: starts the background download the first time (later calls
// start nothing) and returns the list as it is. prefetch false: waits for
// the background download when one was started, then, when the list is
// empty, fills it from the downloaded reply, or from a synchronous download
// when there is none (whatever its status). Throws what the synchronous
// request and the reader throw; the list then stays empty and the next call
// tries again. On the GUI thread only a list at hand is given: a wait or a
// download there is refused (platform::refuse_wait_on_gui_thread); a window
// takes the list through with_parts (catalogueforwindow.h).
parts_ref get_parts(bool prefetch);

// A copy of the list when it is at hand (not empty); nothing when it must
// be downloaded first (get_parts(false), off the GUI thread). Never asks the
// server. Any thread.
std::optional<std::vector<part>> parts_at_hand();

// Completion of the background download: reads the list whole on the
// network thread and keeps it for get_parts (only a JSON answer reaches it:
// gateddownload.h; one of another shape throws and nothing is kept). The
// download is quiet, so that get_parts, which asks again, tells the one
// failure. The gate opens once it returns.
void on_parts_loaded(HttpRequest* request, const std::string& reply);

// The older registry templates when there are any (body is not looked at),
// else the templates of the parts list in body.
std::vector<part> parse_parts(const std::string& body);

// The template of the list with that identity; null when there is none.
part* find_part(std::vector<part>& list, std::uint32_t hash);
// The template of the list that is that record (part::record); null when
// there is none. What finds a template again after a wait or a nested loop.
part* find_record(std::vector<part>& list, std::uint64_t record);

// part::save and part::remove queue their requests behind the earlier ones
// (core/savequeue.h: one at a time, in the order the seller made them, off
// the calling thread). A save: a status outside 2xx shows "Failed to save
// parts: <status>\n<reply>"; otherwise the template of the same record
// (part::record), if it is still in the list and has no id yet, takes the
// reply (a decimal number) as its id, and a later save of the record carries
// that id, however it was renamed meanwhile. A deletion: a status other than
// 200 shows "Failed to delete part: <reply>". A refusal drops the requests
// of the same template queued after it, and says so; the other templates'
// saves go on. Once the last of them has ended, the list holds the template
// as the server holds it again: the copy it last took (or downloaded), none
// for a new template it never took, the template again for a deletion it
// refused; a save of the template queued after the refusal keeps the list as
// it is. Then the watcher, if any, is called, on the queue's thread (it must
// not wait for the GUI thread), so that the program shows the list again.
void watch_template_roll_backs(std::function<void()> rolled_back);

// Sends one template synchronously, as part::save does in the background,
// and returns the id the server gave (0 when it gave none). A refusal shows
// the message of on_part_saved; a send failure throws.
int save_part_now(const part& p);

// The older catalogue's part of the move to the server: sends every older
// registry template (save_part_now). Called by the move before it removes
// the older keys.
void upload_older_parts();

// Where a save looks up the seller's eBay store categories (readable path
// -> id, see store_category_number). The application installs the reader
// of the stored store; without one a template's store category is sent as
// its own text read as a number. Any thread.
using store_categories_source = std::function<std::map<wxString, std::string>()>;
void set_store_categories_source(store_categories_source source);

// Waits for the background download, then whether it left a list for
// get_parts (which then asks nothing).
bool parts_prefetched_for_tests();

// Forgets the kept reply, the download state (waits for a running
// download first) and that the list was read: an empty list is then
// downloaded again. The list itself is emptied by reset_database.
void reset_parts_for_tests();
