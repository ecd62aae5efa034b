/*
 * Keeps the program's settings as a registry-export text file in the XDG configuration folder,
 * read into a tree of keys and values held in memory. Each public call takes the single store
 * under its lock and reloads the file when its path, time, size or inode has changed. A write
 * edits the tree, saves the whole tree, and puts the earlier tree back if saving throws. Names and
 * key paths are found through lower-case indexes, so case does not matter. reg_batch lets one
 * thread gather several writes into one save; a file that cannot be parsed is moved aside and the
 * settings start empty.
 */
#include "platform/settingsstore.h"

#include "platform/asciitext.h"

#include "platform/failurefiles.h"
#include "platform/guarded.h"
#include "platform/notices.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace platform {

namespace {

// A file must have this as its first line, apart from blank and comment lines, to be read;
// serialize writes it first.
const char* const header_line = "Windows Registry Editor Version 5.00";
// Every key the program keeps lies under this path. Sections under any other path are skipped when
// the file is read, and the next save does not write them.
const char* const root_key = "HKEY_CURRENT_USER\\Software\\Partwright";

// Names and paths match ignoring case: each is found through its lower-case
// form.
std::string lowered(const std::string& s)
{
    std::string out(s);
    for (char& c : out)
        c = ascii_lower(c);
    return out;
}

// No key the program writes is more than a few levels deep or a few dozen
// characters long; a file whose key paths pass these is not read.
constexpr std::size_t max_key_levels = 16;
constexpr std::size_t max_key_length = 1024;

bool key_path_fits(const std::string& path)
{
    // Example: "A\B\C" has two backslashes and three levels. A path with 16 backslashes would have
    // 17 levels and is refused.
    return path.size() <= max_key_length &&
           static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\')) < max_key_levels;
}

// One key and its values in file order. The index beside them maps lower-case names to positions,
// so a lookup ignores case while each name keeps the spelling it was first given.
struct key_entry {
    std::string path;   // relative to the root; "" for the root itself
    std::vector<std::pair<std::string, reg_value>> values;
    std::unordered_map<std::string, std::size_t> value_at;   // lower-case name -> position in values

    reg_value* value(const std::string& name)
    {
        const auto found = value_at.find(lowered(name));
        return found == value_at.end() ? nullptr : &values[found->second].second;
    }

    // Replaces the value of that name, or adds it at the end.
    void set(const std::string& name, reg_value v)
    {
        // try_emplace takes the next position only for a new name. A name that differs only in
        // case replaces the value but keeps its first spelling.
        const auto [at, added] = value_at.try_emplace(lowered(name), values.size());
        if (added)
            values.emplace_back(name, std::move(v));
        else
            values[at->second].second = std::move(v);
    }

    bool erase(const std::string& name)
    {
        const auto found = value_at.find(lowered(name));
        if (found == value_at.end())
            return false;
        // Erasing moves every later value down by one, so the whole index is rebuilt rather than
        // patched.
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(found->second));
        value_at.clear();
        for (std::size_t i = 0; i < values.size(); ++i)
            value_at.emplace(lowered(values[i].first), i);
        return true;
    }
};

bool iequals(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

bool is_under(const std::string& path, const std::string& key)
{
    // Every key except the root lies under the root, whose path is empty.
    if (key.empty())
        return !path.empty();
    // The backslash check keeps "AB\x" from counting as under "A".
    return path.size() > key.size() && path[key.size()] == '\\' && iequals(path.substr(0, key.size()), key);
}

std::string escape(const std::string& s)
{
    std::string out;
    out.reserve(s.size() + 8);
    // Backslashes and quotes are escaped so that read_quoted finds the right closing quote. Line
    // breaks are escaped because parse reads one line at a time.
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Reads a quoted string starting at line[pos] == '"'; pos ends after the closing quote.
bool read_quoted(const std::string& line, size_t& pos, std::string& out)
{
    // The quote itself must be at pos; pos is advanced past every character consumed, including
    // the escapes.
    if (pos >= line.size() || line[pos] != '"')
        return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"')
            return true;
        if (c == '\\' && pos < line.size()) {
            char e = line[pos++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: out += e;   // \\ and \" (and anything else as itself)
            }
        } else {
            out += c;
        }
    }
    // A line that ends inside the quotes holds no complete string.
    return false;
}

// Holds the cached tree, the identity of the file it came from, and the state of the running
// reg_batch.
class store {
public:
    // Reached only under its lock.
    static guarded<store>& instance()
    {
        static auto* s = new guarded<store>;   // lives for the whole process
        return *s;
    }

    // Makes sure the cached tree is the file's current content.
    void refresh()
    {
        // A batch's values are not yet in the file: what it holds then is older.
        if (batch_depth > 0 && batch_pending)
            return;
        std::string path = settings_file_path();
        struct stat st {};
        bool exists = ::stat(path.c_str(), &st) == 0;
        // The cache is current when the path is the same and the file is still missing, or when
        // its time, size and inode are all unchanged. Any difference makes the tree be read again.
        if (path == path_ && exists == exists_ &&
            (!exists || (st.st_mtim.tv_sec == mtime_.tv_sec && st.st_mtim.tv_nsec == mtime_.tv_nsec &&
                         st.st_size == size_ && st.st_ino == inode_)))
            return;
        path_ = path;
        // The old tree is dropped before reading, so a file that has disappeared leaves only the
        // root.
        restore({});
        exists_ = exists;
        if (exists) {
            mtime_ = st.st_mtim;
            size_ = st.st_size;
            inode_ = st.st_ino;
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            std::string error;
            // A parse that fails part way leaves a half-built tree, which is cleared. The file is
            // moved aside, so the next save does not overwrite it.
            if (!parse(text.str(), error)) {
                restore({});
                keep_aside(error);
            }
        }
    }

    key_entry* find(const std::string& key)
    {
        const auto found = key_at_.find(lowered(key));
        return found == key_at_.end() ? nullptr : &keys_[found->second];
    }

    // The key, added with its missing parents (parents first, as the
    // registry has them) when absent; nullptr for a path that does not fit.
    key_entry* find_or_create(const std::string& key)
    {
        if (key_entry* k = find(key))
            return k;
        if (!key_path_fits(key))
            return nullptr;
        // Collects the key and each missing parent, deepest first, and stops at the first parent
        // that exists. Example: "A\B\C" with only "A" present adds "A\B" and then "A\B\C".
        std::vector<std::string> missing{key};
        for (std::size_t slash = key.rfind('\\'); slash != std::string::npos;
             slash = slash == 0 ? std::string::npos : key.rfind('\\', slash - 1)) {
            std::string parent = key.substr(0, slash);
            if (find(parent))
                break;
            missing.push_back(std::move(parent));
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            key_at_.emplace(lowered(*it), keys_.size());
            keys_.push_back({std::move(*it), {}, {}});
        }
        // The key asked for is pushed last, so back() is that key. The push_back calls may have
        // moved keys_, so pointers returned by earlier calls are not to be used after this.
        return &keys_.back();
    }

    const std::vector<key_entry>& keys() const { return keys_; }

    // Puts back a tree taken from keys() (the root alone when empty).
    void restore(std::vector<key_entry> keys)
    {
        // Positions change, so the index is rebuilt from the new vector; an empty tree still gets
        // the root, so find("") succeeds afterwards.
        keys_ = std::move(keys);
        if (keys_.empty())
            keys_.push_back({"", {}, {}});
        key_at_.clear();
        for (std::size_t i = 0; i < keys_.size(); ++i)
            key_at_.emplace(lowered(keys_[i].path), i);
    }

    // Removes the key with all its subkeys (every key for the root).
    void erase_key(const std::string& key)
    {
        std::vector<key_entry> kept;
        // An empty key keeps nothing, and restore then leaves the root alone with no values.
        if (!key.empty())
            for (key_entry& k : keys_)
                if (!iequals(k.path, key) && !is_under(k.path, key))
                    kept.push_back(std::move(k));
        restore(std::move(kept));
    }

    std::string serialize() const
    {
        std::string out = header_line;
        out += "\n";
        for (const auto& k : keys_) {
            out += "\n[";
            out += root_key;
            if (!k.path.empty())
                out += "\\" + k.path;
            out += "]\n";
            for (const auto& [name, v] : k.values) {
                out += "\"" + escape(name) + "\"=";
                if (v.type == reg_value::kind::dword) {
                    char buf[16];
                    // Eight lower-case hex digits: 255 is written as dword:000000ff.
                    std::snprintf(buf, sizeof buf, "dword:%08x", v.dword);
                    out += buf;
                } else {
                    out += "\"" + escape(v.text) + "\"";
                }
                out += "\n";
            }
        }
        return out;
    }

    // The batch of reg_batch: the writes of its thread wait for its end.
    int batch_depth = 0;
    // The thread that owns the running batch; writes from any other thread save at once.
    std::thread::id batch_thread;
    // Set by a write made inside the batch; commit writes the file only when it is set.
    bool batch_pending = false;
    // Names the failed write in the error that commit throws.
    std::string batch_name;                // the last value the batch wrote
    std::vector<key_entry> batch_before;   // the tree when the batch began

    // Only the owning thread's writes are deferred; any other thread saves at once even while a
    // batch runs.
    bool batching() const { return batch_depth > 0 && batch_thread == std::this_thread::get_id(); }

    // Writes the tree (or, inside this thread's batch, notes that it must be
    // written); throws the registry write error for name on failure.
    void save(const std::string& name)
    {
        // The tree already holds the change; only the file write waits for the end of the batch.
        if (batching()) {
            batch_pending = true;
            batch_name = name;
            return;
        }
        write_now(name);
    }

    void write_now(const std::string& name)
    {
        std::string path = settings_file_path();
        std::string dir = path.substr(0, path.rfind('/'));
        // make_dirs creates the settings folder before the write, since the first save may find no
        // folder there.
        make_dirs(dir);
        if (!write_private_file(path, serialize()))
            throw std::runtime_error("Failed to write registry key: " + name);
        // The new file's stamp is recorded at once, so the next refresh does not read back what
        // was just written.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            path_ = path;
            exists_ = true;
            mtime_ = st.st_mtim;
            size_ = st.st_size;
            inode_ = st.st_ino;
        }
    }

private:
    static void make_dirs(const std::string& dir)
    {
        std::string partial;
        size_t pos = 0;
        while (pos != std::string::npos) {
            // Example: "/h/u/.config/Partwright" tries "/h", "/h/u", "/h/u/.config" and then the
            // folder itself; the mkdir results are not checked, and only the last folder is then
            // set to 0700.
            size_t next = dir.find('/', pos + 1);
            partial = dir.substr(0, next);
            if (!partial.empty())
                ::mkdir(partial.c_str(), 0700);
            pos = next;
        }
        ::chmod(dir.c_str(), 0700);
    }

    bool parse(const std::string& text, std::string& error)
    {
        std::istringstream in(text);
        std::string line;
        int number = 0;
        key_entry* current = nullptr;
        bool seen_header = false;
        std::string root = std::string(root_key);
        while (std::getline(in, line)) {
            ++number;
            // Lines that end in CR LF are read the same as lines that end in LF.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Only the first line may carry the mark.
            if (number == 1 && line.size() >= 3 && (unsigned char)line[0] == 0xEF)
                line = line.substr(3);   // byte-order mark
            if (line.empty() || line[0] == ';')
                continue;
            // Blank and comment lines may come before the header; any other first line ends the
            // read.
            if (!seen_header) {
                if (line != header_line) {
                    error = "line 1: not a registry export";
                    return false;
                }
                seen_header = true;
                continue;
            }
            if (line[0] == '[') {
                if (line.back() != ']') {
                    error = "line " + std::to_string(number) + ": unterminated key";
                    return false;
                }
                std::string name = line.substr(1, line.size() - 2);
                if (iequals(name, root)) {
                    // The root's own section.
                    current = find_or_create("");
                } else if (name.size() > root.size() + 1 && iequals(name.substr(0, root.size() + 1), root + "\\")) {
                    current = find_or_create(name.substr(root.size() + 1));
                    if (!current) {
                        error = "line " + std::to_string(number) + ": key deeper or longer than settings have";
                        return false;
                    }
                } else {
                    current = nullptr;   // another key: not ours, skipped
                }
                continue;
            }
            size_t pos = 0;
            std::string name;
            // A value line is a quoted name immediately followed by '='.
            if (!read_quoted(line, pos, name) || pos >= line.size() || line[pos] != '=') {
                error = "line " + std::to_string(number) + ": bad value";
                return false;
            }
            ++pos;
            reg_value v;
            if (pos < line.size() && line[pos] == '"') {
                std::string t;
                if (!read_quoted(line, pos, t)) {
                    error = "line " + std::to_string(number) + ": unterminated text";
                    return false;
                }
                v = reg_value::of_text(std::move(t));
            } else if (line.compare(pos, 6, "dword:") == 0) {
                std::string digits = line.substr(pos + 6);
                char* end = nullptr;
                errno = 0;
                unsigned long d = std::strtoul(digits.c_str(), &end, 16);
                // Example: "dword:0000002a" gives 42. Empty digits, anything left after the
                // digits, a conversion error or a value above 32 bits is refused.
                if (digits.empty() || *end != '\0' || errno || d > 0xffffffffUL) {
                    error = "line " + std::to_string(number) + ": bad dword";
                    return false;
                }
                v = reg_value::of_dword(std::uint32_t(d));
            } else {
                error = "line " + std::to_string(number) + ": unsupported value";
                return false;
            }
            // Values in skipped sections, and any that come before the first section, are read and
            // then dropped.
            if (current)
                current->set(name, std::move(v));
        }
        // A file that holds only blank and comment lines fails as well, while an empty file gives
        // an empty tree.
        if (!seen_header && !text.empty()) {
            error = "not a registry export";
            return false;
        }
        return true;
    }

    void keep_aside(const std::string& error)
    {
        // The name carries the current time in seconds after the settings file's own name.
        std::string aside = path_ + ".unreadable-" + std::to_string(std::time(nullptr));
        std::rename(path_.c_str(), aside.c_str());
        // The file is no longer at its path, so the next refresh finds it missing and keeps the
        // empty tree.
        exists_ = false;
        notice n;
        n.text = "The settings file " + path_ + " could not be read (" + error + "). It was kept as " + aside +
                 " and the program starts with empty settings.";
        n.error_icon = true;
        show_notice(std::move(n));
    }

    std::string path_;
    bool exists_ = false;
    timespec mtime_{};
    off_t size_ = 0;
    ino_t inode_ = 0;
    // Starts as the root alone, as restore({}) makes it, together with the matching entry in
    // key_at_.
    std::vector<key_entry> keys_{{"", {}, {}}};
    std::unordered_map<std::string, std::size_t> key_at_{{"", 0}};   // lower-case path -> position in keys_
};

// An unset or empty variable falls back to HOME followed by the suffix; with no HOME either, the
// path is the suffix alone, such as "/.config".
std::string xdg(const char* var, const char* fallback)
{
    const char* v = std::getenv(var);
    if (v && *v)
        return v;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + fallback;
}

}

std::string settings_file_path()
{
    // Example: with XDG_CONFIG_HOME unset and HOME=/home/u the path is
    // /home/u/.config/Partwright/registry.reg.
    return xdg("XDG_CONFIG_HOME", "/.config") + "/Partwright/registry.reg";
}

std::optional<reg_value> reg_get(const std::string& key, const std::string& name)
{
    auto s = store::instance().locked();
    s->refresh();
    if (key_entry* k = s->find(key))
        if (const reg_value* v = k->value(name))
            return *v;
    return std::nullopt;
}

void reg_set(const std::string& key, const std::string& name, const reg_value& value)
{
    auto s = store::instance().locked();
    s->refresh();
    // The tree is copied before the change, so a failed save puts it back and the cache never
    // holds what the file lacks.
    auto before = s->keys();
    key_entry* k = s->find_or_create(key);
    if (!k)   // it could not be read back
        throw std::runtime_error("Failed to write registry key: " + name);
    k->set(name, value);
    try {
        s->save(name);
    } catch (...) {
        s->restore(std::move(before));
        throw;
    }
}

void reg_delete_value(const std::string& key, const std::string& name)
{
    auto s = store::instance().locked();
    s->refresh();
    key_entry* k = s->find(key);
    // Deleting a value that does not exist writes nothing.
    if (!k || !k->value(name))
        return;
    auto before = s->keys();
    k->erase(name);
    try {
        s->save(name);
    } catch (...) {
        s->restore(std::move(before));
        throw;
    }
}

bool reg_key_exists(const std::string& key)
{
    auto s = store::instance().locked();
    s->refresh();
    return s->find(key) != nullptr;
}

std::vector<std::string> reg_subkeys(const std::string& key)
{
    auto s = store::instance().locked();
    s->refresh();
    std::vector<std::string> out;
    for (const auto& k : s->keys()) {
        if (!is_under(k.path, key))
            continue;
        // Example: for key "A", the path "A\B\C" leaves "B\C", which is deeper and skipped, while
        // "A\B" gives "B".
        std::string rest = key.empty() ? k.path : k.path.substr(key.size() + 1);
        if (rest.find('\\') == std::string::npos)
            out.push_back(rest);
    }
    return out;
}

std::vector<std::pair<std::string, reg_value>> reg_values(const std::string& key)
{
    auto s = store::instance().locked();
    s->refresh();
    // The values are copied out, so the caller keeps nothing that points into the locked store.
    if (key_entry* k = s->find(key))
        return k->values;
    return {};
}

void reg_delete_key(const std::string& key)
{
    auto s = store::instance().locked();
    s->refresh();
    auto before = s->keys();
    s->erase_key(key);
    // For a key other than the root, no key removed means no write. Deleting the root writes the
    // file even when nothing was in it.
    if (!key.empty() && s->keys().size() == before.size())
        return;
    try {
        s->save(key);
    } catch (...) {
        s->restore(std::move(before));
        throw;
    }
}

std::string reg_export_text()
{
    auto s = store::instance().locked();
    s->refresh();
    return s->serialize();
}

reg_batch::reg_batch()
{
    auto s = store::instance().locked();
    // A batch opened inside this thread's own batch only deepens it and owns no write.
    if (s->batch_depth > 0 && s->batch_thread == std::this_thread::get_id()) {
        ++s->batch_depth;   // inside an outer batch: that one writes
        return;
    }
    // Another thread's batch: this one waits for no one and writes at once.
    if (s->batch_depth > 0)
        return;
    // The file is reloaded first, so batch_before is the file's content, which commit puts back if
    // the final write fails.
    s->refresh();
    s->batch_depth = 1;
    s->batch_thread = std::this_thread::get_id();
    s->batch_pending = false;
    s->batch_before = s->keys();
    // Only the thread's outermost batch owns the final write.
    owner_ = true;
}

reg_batch::~reg_batch()
{
    // The destructor commits the batch, so leaving its scope writes the file.
    try {
        commit();
    } catch (...) {
        // What commit() throws is for a caller that asks; the store is back
        // to what the file holds.
    }
}

void reg_batch::commit()
{
    // commit may be called directly and again by the destructor; the second call does nothing.
    if (done_)
        return;
    done_ = true;
    auto s = store::instance().locked();
    if (!owner_) {
        // A nested batch only lowers the depth again, and depth 1 is left to its owner. A batch
        // opened while another thread's batch was running changes nothing.
        if (s->batch_depth > 1 && s->batch_thread == std::this_thread::get_id())
            --s->batch_depth;
        return;
    }
    // The depth goes to zero first, so later refreshes read the file again and later writes save
    // at once.
    s->batch_depth = 0;
    std::vector<key_entry> before = std::move(s->batch_before);
    s->batch_before.clear();
    // A batch that made no writes leaves the file untouched.
    if (!s->batch_pending)
        return;
    s->batch_pending = false;
    try {
        s->write_now(s->batch_name);
    } catch (...) {
        // On failure, every write of the batch is undone in the cache, not only the last one.
        s->restore(std::move(before));
        throw;
    }
}

void reg_export(const std::string& path)
{
    // The text comes from a freshly reloaded tree and has the same format as the settings file.
    if (!write_private_file(path, reg_export_text()))
        throw std::runtime_error("Failed to export settings to " + path);
}

}
