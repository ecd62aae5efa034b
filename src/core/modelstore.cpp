#include "core/modelstore.h"

#include "core/cataloguemove.h"
#include "core/cataloguestores.h"
#include "core/modeljson.h"
#include "core/oldmodels.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "platform/offthread.h"
#include "platform/notices.h"
#include "platform/settingsstore.h"

#include <memory>

namespace {

void report_refusal(const std::string& reply)
{
    platform::notice n;
    n.text = "Failed to save models: " + reply;
    platform::show_notice(std::move(n));
}

// The server's answer to a save: only once it holds the list is the older
// catalogue given up (without its first model it is no longer read); a
// refused save keeps it, so nothing is lost.
void models_saved(const std::string& reply)
{
    if (reply != "ok") {
        report_refusal(reply);
        return;
    }
    platform::reg_delete_value(old_models_key, "0 Make");
}

}

std::vector<model> download_models()
{
    AuthorizedRequest request("/models.json", true);
    return read_models_json(request.send());
}

std::vector<model> get_models()
{
    std::lock_guard lock(modellock());
    if (!modellist().empty())
        return modellist();
    std::vector<model> older = read_registry_models();
    if (!older.empty())
        return move_older_catalogue(std::move(older));
    modellist() = download_models();
    return modellist();
}

void save_models(const std::vector<model>& models, bool async)
{
    {
        std::lock_guard lock(modellock());
        modellist() = models;
    }
    std::map<std::string, std::string> fields;
    fields["models"] = write_models_json(models);
    if (async) {
        // The token may need renewing first, a request of its own: asked off
        // the calling thread, which may be the GUI thread.
        platform::run_off_gui_thread<void>(nullptr, [fields = std::move(fields)]() mutable {
            fields["token"] = get_ebay_access_token().utf8_string();
            auto request = std::make_unique<ServerRequest>("/models.json", true);
            request->set_multipart(std::move(fields));
            request.release()->send_async(on_models_saved);
        }, {});
        return;
    }
    fields["token"] = get_ebay_access_token().utf8_string();
    ServerRequest request("/models.json", true);
    request.set_multipart(std::move(fields));
    models_saved(request.send());
}

void on_models_saved(HttpRequest*, const std::string& reply)
{
    models_saved(reply);
}
