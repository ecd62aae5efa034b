#include "editors/resetsteps.h"

#include "core/cataloguereset.h"
#include "core/peerchanges.h"
#include "core/serverrequest.h"
#include "platform/replywords.h"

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
    return reply == "ok" ? std::string("Reset succeeded.") : "Reset failed:" + platform::reply_words(reply);
}

std::string send_catalogue_reset(const std::string& path)
{
    std::string what = "the catalogue";
    for (const catalogue_reset& reset : catalogue_resets)
        if (path == reset.path)
            what = reset.what;
    const peer_change_entry change("The reset of " + what + " to the server's defaults", "the server");
    AuthorizedRequest request(path, true);
    request.not_done = "the reset of " + what + " was not done";
    request.not_known = "it is not known whether the server reset " + what;
    return request.send();
}

bool start_catalogue_reset(const catalogue_reset& reset, const reset_hooks& hooks)
{
    if (!hooks.confirm(reset.confirmation))
        return false;
    const std::string path = reset.path;
    auto send = hooks.send;
    auto notice = hooks.notice;
    auto error = hooks.error;
    auto dropped = hooks.dropped;
    hooks.run([send, path] { return send(path); },
              [notice, dropped](const std::string& reply) {
                  notice(reset_notice(reply));
                  // The server may have changed the catalogue even when its
                  // reply is not "ok": read it again when next needed.
                  reset_database();
                  if (dropped)
                      dropped();
              },
              [error](const std::string& what) { error(what); });
    return true;
}
