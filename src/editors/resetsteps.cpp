/*
 * Carries out a catalogue reset: the table of the three resets, the text shown for a reply, the
 * request to the server, and the sequence start_catalogue_reset drives through the hooks. A
 * confirmed reset hands its work to run, which sends and keeps the outcome text in a shared
 * reset_answer. Done or failed takes that text back before showing anything. If neither ever runs,
 * the last owner of the reset_answer dies with the text still in it, and its destructor shows it.
 */
#include "editors/resetsteps.h"

#include "core/cataloguereset.h"
#include "core/peerchanges.h"
#include "core/serverrequest.h"
#include "platform/guarded.h"
#include "platform/notices.h"
#include "platform/replywords.h"

#include <memory>
#include <string>
#include <utility>

const catalogue_reset catalogue_resets[3] = {
    {"Reset Vehicles", "Are you sure you want to reset your database? This will alter your Vehicles.", "/reset/models",
     "the vehicles"},
    {"Reset Parts", "Are you sure you want to reset your database? This will alter your Parts.", "/reset/parts",
     "the part templates"},
    {"Reset Conditions", "Are you sure you want to reset your database? This will alter your Conditions.",
     "/reset/tags", "the conditions, tags and damages"},
};

std::string reset_notice(const std::string& reply)
{
    // Only an exact "ok" succeeds; any other reply, even an empty one, becomes the failure text.
    return reply == "ok" ? std::string("Reset succeeded.") : "Reset failed:" + platform::reply_words(reply);
}

std::string send_catalogue_reset(const std::string& path)
{
    // A path that is in no table entry keeps the general wording "the catalogue".
    std::string what = "the catalogue";
    for (const catalogue_reset& reset : catalogue_resets)
        if (path == reset.path)
            what = reset.what;
    // Lives until send returns or throws, so the pending change covers the whole request.
    const peer_change_entry change("The reset of " + what + " to the server's defaults", "the server");
    AuthorizedRequest request(path, true);
    request.not_done = "the reset of " + what + " was not done";
    request.not_known = "it is not known whether the server reset " + what;
    return request.send();
}

namespace {

// What the server answered a reset, from its reply until the outcome shows
// it: an outcome the program's end dropped leaves it to be said as the
// program's last word (platform::show_message once the end began). Any
// thread.
class reset_answer {
public:
    reset_answer() = default;
    // Runs when the last shared owner goes; text still held means no outcome was shown.
    ~reset_answer()
    {
        const std::string untold = take();
        if (!untold.empty())
            platform::show_message(untold);
    }
    reset_answer(const reset_answer&) = delete;
    reset_answer& operator=(const reset_answer&) = delete;
    void keep(std::string text) { *text_.locked() = std::move(text); }
    // Leaves the text empty, so a later take or the destructor finds nothing.
    std::string take() { return std::exchange(*text_.locked(), {}); }

private:
    guarded<std::string> text_;
};

}

bool start_catalogue_reset(const catalogue_reset& reset, const reset_hooks& hooks)
{
    // No ends here: nothing is sent and the caches stay.
    if (!hooks.confirm(reset.confirmation))
        return false;
    // Copied into the closures because hooks is only a reference and may be gone when they run.
    const std::string path = reset.path;
    auto send = hooks.send;
    auto notice = hooks.notice;
    auto error = hooks.error;
    auto dropped = hooks.dropped;
    auto answer = std::make_shared<reset_answer>();
    hooks.run([send, path, answer] {
                  std::string reply = send(path);
                  // Kept before returning, so an outcome that never runs still has its text said
                  // by the destructor.
                  answer->keep(reset_notice(reply));
                  return reply;
              },
              [notice, dropped, answer](const std::string& reply) {
                  // Taken first, so the destructor stays silent once the notice is shown.
                  answer->take();
                  notice(reset_notice(reply));
                  // The server may have changed the catalogue even when its
                  // reply is not "ok": read it again when next needed.
                  reset_database();
                  if (dropped)
                      dropped();
              },
              [error, answer](const std::string& what) {
                  // Clears anything kept, so a failure shown here is not repeated at the end.
                  answer->take();
                  error(what);
              });
    return true;
}
