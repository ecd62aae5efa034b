#include "core/taglists.h"

#include "core/cataloguestores.h"
#include "core/serverrequest.h"
#include "core/savequeues.h"
#include "core/settings.h"
#include "core/tagjson.h"
#include "platform/guarded.h"
#include "platform/httprequest.h"
#include "platform/replywords.h"
#include "platform/settingsstore.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

const std::string old_tags_key = setting::old_tags_key;

void sort_by_title(std::vector<tag>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const tag& a, const tag& b) { return a.title.compare(b.title) < 0; });
}

bool old_tag_exists(const std::string& name)
{
    return platform::reg_get(old_tags_key, name).has_value();
}

// Whether a value name belongs to entry i of the older list of that letter:
// the letter, decimal digits and ':'.
bool is_old_entry_value(const std::string& name, char letter)
{
    if (name.size() < 3 || std::toupper((unsigned char)name[0]) != letter)
        return false;
    size_t i = 1;
    while (i < name.size() && std::isdigit((unsigned char)name[i]))
        ++i;
    return i > 1 && i < name.size() && name[i] == ':';
}

// Removes every value of the older list of that letter, so that the list of
// that kind comes from the server from now on.
void remove_old_list(char letter)
{
    const auto values = platform::reg_values(old_tags_key);
    std::vector<std::string> doomed;
    for (const auto& [name, value] : values)
        if (is_old_entry_value(name, letter))
            doomed.push_back(name);
    if (doomed.empty())
        return;
    // Each removal rewrites the settings file: when nothing else is left in
    // the key, remove the key in one go.
    if (doomed.size() == values.size() && platform::reg_subkeys(old_tags_key).empty()) {
        platform::reg_delete_key(old_tags_key);
        return;
    }
    for (const auto& name : doomed)
        platform::reg_delete_value(old_tags_key, name);
}

// The saves of the list of that name: one queue per list, owned by the
// program.
whole_list_saves<tag>& saves_of(const std::string& name)
{
    return save_queues::current().get<whole_list_saves<tag>>(
        "list " + name, [&name] { return std::make_unique<whole_list_saves<tag>>(name); });
}

// Posts the list; the message of a refusal, nothing when the server took it.
std::optional<std::string> post_tag_list(const std::string& list_name, const std::vector<tag>& list)
{
    std::map<std::string, std::string> fields;
    fields[list_name] = write_tag_list_json(list);
    fields["token"] = get_ebay_access_token().utf8_string();
    ServerRequest request("/" + list_name + ".json", true);
    request.set_multipart(std::move(fields));
    expect_text(request);
    request.not_done = "the list of " + list_name + " was not saved";
    const std::string reply = request.send();
    if (reply != "ok")
        return "Failed to save " + list_name + ": " + platform::reply_words(reply);
    return std::nullopt;
}

// The list the server took becomes the cached list; only now is the older
// list of that kind given up (a refused save keeps it, so nothing is lost).
void keep_tag_list(const std::string& list_name, const std::vector<tag>& list)
{
    {
        (*tag_store().locked())[list_name] = list;
    }
    if (!list_name.empty())
        remove_old_list(char(std::toupper((unsigned char)list_name[0])));
}

}

std::vector<tag> read_registry_tags(const char* letter)
{
    std::vector<tag> out;
    const std::string l = letter;
    for (int i = 0;; ++i) {
        const std::string prefix = l + std::to_string(i);
        if (!old_tag_exists(prefix + ":Title")) {
            if (i == 0)
                continue;
            break;
        }
        tag t;
        t.title = read_registry_string(old_tags_key, (prefix + ":Title").c_str());
        if (t.title.empty())
            continue;
        if (old_tag_exists(prefix + ":Group"))
            t.group = read_registry_string(old_tags_key, (prefix + ":Group").c_str());
        t.description = read_registry_string(old_tags_key, (prefix + ":Description").c_str());
        t.builtin = read_registry_dword(old_tags_key, (prefix + ":Builtin").c_str(), 1) != 0;
        t.hidden = read_registry_dword(old_tags_key, (prefix + ":Hidden").c_str(), 0) != 0;
        if (old_tag_exists(prefix + ":Condition"))
            t.condition = read_registry_string(old_tags_key, (prefix + ":Condition").c_str());
        out.push_back(std::move(t));
    }
    sort_by_title(out);
    return out;
}

namespace {

std::optional<std::vector<tag>> cached_list(const char* name)
{
    auto lists = tag_store().locked();
    const auto cached = lists->find(name);
    if (cached == lists->end() || cached->second.empty())
        return std::nullopt;
    return cached->second;
}

// A list's download: one at a time, through the lock of the one loader,
// without the tags' lock (which is only ever held briefly, so that the GUI
// thread may take it).
class list_loader {
public:
    std::vector<tag> download(const char* name, const std::string& path)
    {
        if (auto cached = cached_list(name))
            return *cached;
        // A failure is thrown to the caller, who tells it (an outage was told
        // once already); nothing of it is read or kept.
        const unsigned resets = catalogue_reset_count();
        AuthorizedRequest request(path, true);
        request.not_done = "the list of " + std::string(name) + " was not loaded";
        expect_json(request);
        const std::string text = request.send();
        // Read into a list of its own: a reply that breaks off part way caches nothing.
        std::vector<tag> list = read_tag_list_json(text);
        sort_by_title(list);
        auto lists = tag_store().locked();
        // Kept unless the catalogue was reset meanwhile (then it is read again
        // when next needed).
        if (resets != catalogue_reset_count())
            return list;
        std::vector<tag>& cached = (*lists)[name];
        // A save taken meanwhile is the newer list.
        if (cached.empty())
            cached = std::move(list);
        return cached;
    }
};

guarded<list_loader>& list_downloads()
{
    static auto* loader = new guarded<list_loader>;
    return *loader;
}

}

std::vector<tag> get_tag_list(const char* name)
{
    if (auto pending = saves_of(name).pending())
        return *pending;
    if (auto cached = cached_list(name))
        return *cached;
    const std::string path = "/" + std::string(name) + ".json";
    // A download, or a wait for another thread's: never on the GUI thread,
    // whose windows take the lists through with_condition_lists
    // (catalogueforwindow.h).
    platform::refuse_wait_on_gui_thread(path);
    return list_downloads().locked()->download(name, path);
}

namespace {

std::vector<tag> older_or_server(const char* letter, const char* name)
{
    // A change on its way to the server is already the seller's list.
    if (auto pending = saves_of(name).pending())
        return *pending;
    std::vector<tag> older = read_registry_tags(letter);
    if (!older.empty())
        return older;
    return get_tag_list(name);
}

}

namespace {

std::optional<std::vector<tag>> list_at_hand(const char* letter, const char* name)
{
    if (auto pending = saves_of(name).pending())
        return *pending;
    std::vector<tag> older = read_registry_tags(letter);
    if (!older.empty())
        return older;
    return cached_list(name);
}

}

std::optional<condition_lists> condition_lists_at_hand()
{
    auto conditions = list_at_hand("C", "conditions");
    auto damages = list_at_hand("D", "damages");
    auto tags = list_at_hand("T", "tags");
    if (!conditions || !damages || !tags)
        return std::nullopt;
    return condition_lists{std::move(*conditions), std::move(*damages), std::move(*tags)};
}

condition_lists get_condition_lists()
{
    // A list that could not be loaded is a failure the caller tells, never
    // an empty list: a page shown without it would offer nothing to tick.
    return condition_lists{get_conditions(), get_damages(), get_tags()};
}

std::vector<tag> get_list_named(const std::string& name)
{
    if (name == "conditions")
        return get_conditions();
    if (name == "tags")
        return get_tags();
    return get_damages();
}

std::optional<std::vector<tag>> list_named_at_hand(const std::string& name)
{
    if (name == "conditions")
        return list_at_hand("C", "conditions");
    if (name == "tags")
        return list_at_hand("T", "tags");
    return list_at_hand("D", "damages");
}

std::vector<tag> get_conditions()
{
    return older_or_server("C", "conditions");
}

std::vector<tag> get_tags()
{
    return older_or_server("T", "tags");
}

std::vector<tag> get_damages()
{
    return older_or_server("D", "damages");
}

void save_tag_list(const wxString& name, const std::vector<tag>& list)
{
    const std::string list_name = name.utf8_string();
    if (auto refused = post_tag_list(list_name, list))
        throw std::runtime_error(*refused);
    keep_tag_list(list_name, list);
}

void queue_tag_list_save(const std::string& name, std::vector<tag> list, std::function<void(bool taken)> after)
{
    saves_of(name).save(
        std::move(list), [name](const std::vector<tag>& l) { return post_tag_list(name, l); },
        [name](const std::vector<tag>& l) { keep_tag_list(name, l); }, std::move(after));
}

void save_conditions(const std::vector<tag>& list)
{
    save_tag_list("conditions", list);
}

void save_tags(const std::vector<tag>& list)
{
    save_tag_list("tags", list);
}

void save_damages(const std::vector<tag>& list)
{
    save_tag_list("damages", list);
}
