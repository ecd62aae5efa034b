#include "core/modelstore.h"

#include "core/cataloguemove.h"
#include "core/cataloguestores.h"
#include "core/modeljson.h"
#include "core/oldmodels.h"
#include "core/savequeues.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "platform/guarded.h"
#include "platform/httprequest.h"
#include "platform/notices.h"
#include "platform/replywords.h"
#include "platform/settingsstore.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

const char* const models_path = "/models.json";

// The saves of the models, one at a time. The program owns the queue.
whole_list_saves<model>& model_saves()
{
    return save_queues::current().get<whole_list_saves<model>>(
        "models", [] { return std::make_unique<whole_list_saves<model>>("models"); });
}

// Posts the list; the message of a refusal, nothing when the server took it.
std::optional<std::string> post_models(const std::vector<model>& models)
{
    std::map<std::string, std::string> fields;
    fields["models"] = write_models_json(models);
    fields["token"] = get_ebay_access_token().utf8_string();
    ServerRequest request("/models.json", true);
    request.set_multipart(std::move(fields));
    expect_text(request);
    request.not_done = "the vehicle models were not saved";
    const std::string reply = request.send();
    if (reply != "ok")
        return "Failed to save models: " + platform::reply_words(reply);
    return std::nullopt;
}

// The list the server took becomes the cached list; only once the server
// holds it is the older catalogue given up (without its first model it is
// no longer read); a refused save keeps it, so nothing is lost.
void keep_models(const std::vector<model>& models)
{
    {
        *model_store().locked() = {models, true};
    }
    platform::reg_delete_value(old_models_key, "0 Make");
}

}

std::vector<model> download_models()
{
    AuthorizedRequest request("/models.json", true);
    expect_json(request);
    request.not_done = "the vehicle models were not loaded";
    return read_models_json(request.send());
}

namespace {

// The models' load (downloaded, or moved from the older catalogue): one at
// a time, through the lock of the one loader, without the models' own lock,
// which is held only to read and to keep the list, never while the server
// is asked.
class models_loader {
public:
    std::vector<model> load()
    {
        if (std::optional<std::vector<model>> loaded = models_at_hand())
            return *loaded;
        std::vector<model> older = read_registry_models();
        if (!older.empty())
            return move_older_catalogue(std::move(older));
        const unsigned resets = catalogue_reset_count();
        std::vector<model> downloaded = download_models();
        auto models = model_store().locked();
        // Kept unless the catalogue was reset meanwhile (then it is read again
        // when next needed).
        if (resets != catalogue_reset_count())
            return downloaded;
        if (models->list.empty() && !models->read)
            *models = {std::move(downloaded), true};
        return models->list;
    }
};

guarded<models_loader>& models_loading()
{
    static auto* loader = new guarded<models_loader>;
    return *loader;
}

}

std::vector<model> get_models()
{
    if (std::optional<std::vector<model>> at_hand = models_at_hand())
        return *at_hand;
    // What follows downloads, or waits for another thread's download: never
    // on the GUI thread, whose windows take the models through with_models
    // (catalogueforwindow.h).
    platform::refuse_wait_on_gui_thread(models_path);
    return models_loading().locked()->load();
}

std::optional<std::vector<model>> models_at_hand()
{
    if (auto pending = model_saves().pending())
        return *pending;
    auto models = model_store().locked();
    if (models->list.empty() && !models->read)
        return std::nullopt;
    return models->list;
}

bool save_edited_model(std::uint32_t editing, const model& edited)
{
    return save_edited_model(get_models(), editing, edited);
}

bool save_edited_model(std::vector<model> models, std::uint32_t editing, const model& edited)
{
    auto found = std::find_if(models.begin(), models.end(), [editing](const model& m) { return m.hash() == editing; });
    if (found == models.end())
        return false;
    *found = edited;
    save_models(models, true);
    return true;
}

std::string model_edit_not_kept(const model& edited)
{
    return "\"" + to_utf8(edited.make) + " " + edited.models_text() +
           "\" was changed back while it was being edited (its earlier change was not saved). The edit was not saved.";
}

void save_models(const std::vector<model>& models, bool async)
{
    if (async) {
        model_saves().save(models, post_models, keep_models);
        return;
    }
    if (auto refused = post_models(models)) {
        platform::show_message(*refused);
        return;
    }
    keep_models(models);
}
