#pragma once
// The settings store: one file, $XDG_CONFIG_HOME/Partwright/registry.reg
// (~/.config when unset), in the registry export text format, standing in for
// the registry key "Software\Partwright" and its subkeys.
//
// Keys are given relative to "Software\Partwright": "" is the key itself,
// "History\1700000000" a subkey. Value names match ignoring case. Every write
// rewrites the file atomically (temporary file, flush, rename); the folder is
// mode 0700, the file 0600. A file that cannot be parsed is moved aside and
// reported, never silently overwritten. Safe to call from any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct reg_value {
    enum class kind { text, dword };
    kind type = kind::text;
    std::string text;          // UTF-8, exactly as stored (no newline escaping at this level)
    std::uint32_t dword = 0;

    static reg_value of_text(std::string t) { return {kind::text, std::move(t), 0}; }
    static reg_value of_dword(std::uint32_t d) { return {kind::dword, {}, d}; }
};

// Path of the settings file for the current environment.
std::string settings_file_path();

// Reads a value; nullopt when the key or value is missing.
std::optional<reg_value> reg_get(const std::string& key, const std::string& name);
// Writes a value, creating the key. Throws std::runtime_error
// "Failed to write registry key: " + name when the file cannot be written
// (the old file is left whole).
void reg_set(const std::string& key, const std::string& name, const reg_value& value);
// Removes a value (nothing when missing).
void reg_delete_value(const std::string& key, const std::string& name);
// Whether the key exists.
bool reg_key_exists(const std::string& key);
// Names of the direct subkeys of key, in file order.
std::vector<std::string> reg_subkeys(const std::string& key);
// Values of key, in file order.
std::vector<std::pair<std::string, reg_value>> reg_values(const std::string& key);
// Removes key with its values and all its subkeys.
void reg_delete_key(const std::string& key);
// Writes made on this thread while a batch lives change the store at once
// (reads see them) but rewrite the file only once, when the batch is
// committed (or ends): one atomic rewrite for many values. A batch begun
// inside another of the same thread joins it; another thread's writes are
// not held back. commit() throws "Failed to write registry key: <the last
// value's name>" when the file cannot be written, and the store then goes
// back to what it held when the batch began (the old file is left whole).
// The destructor commits what commit() has not, without throwing.
class reg_batch {
public:
    reg_batch();
    ~reg_batch();
    reg_batch(const reg_batch&) = delete;
    reg_batch& operator=(const reg_batch&) = delete;
    void commit();

private:
    bool owner_ = false;   // the outermost batch of its thread
    bool done_ = false;
};

// The whole "Software\Partwright" tree as registry export text.
std::string reg_export_text();
// Writes reg_export_text() to path (mode 0600). Throws on failure.
void reg_export(const std::string& path);

}
