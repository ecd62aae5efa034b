/*
 * Stores settings and listing-history records in the platform settings store, escaping text values
 * so that line feeds and backslashes survive the round trip. The keyed read and write functions
 * are the only path to the store: the root-level overloads, the setting structs of settingkeys.h
 * and the history_record values all forward to them. Typed reads check the stored kind, so a
 * number stored as text, or text stored as a number, reads as the fallback or as empty. A guarded
 * set of overrides, shared by settings_now and get_ebay_access_token, lets tests replace the clock
 * and the application install the token source.
 */
#include "core/settings.h"

#include "platform/guarded.h"
#include "platform/settingsstore.h"

#include <chrono>
#include <functional>

namespace {

using platform::reg_value;

// A line feed becomes the two characters backslash and n, and one backslash becomes two. Every
// other character passes unchanged.
std::string escape_text(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Undoes escape_text by reading pairs left to right: backslash-n gives a line feed and
// backslash-backslash gives one backslash, and the pair's second character is skipped. Because
// pairs are taken in order, stored backslash, backslash, n yields a backslash followed by n, not a
// line feed. A backslash before any other character, or at the very end, is kept as it is.
std::string unescape_text(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
            out += s[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The tests' clock and the access token's source in place of the setting.
struct seams {
    // Empty means the real system clock; set_clock_for_tests sets it.
    std::function<std::int64_t()> clock;
    // Empty means the stored "eBay Access Token"; set_access_token_source installs it.
    std::function<wxString()> token_source;
};
// Every read and write of the overrides goes through locked().
guarded<seams> overrides;

// An empty or missing setting reads as the build-time default, e.g. an empty "Server URL" reads as
// PARTWRIGHT_SERVER_URL.
std::string setting_text_or(const text_setting& s, const char* def)
{
    wxString v = s.get();
    return v.empty() ? std::string(def) : v.utf8_string();
}

}

int read_registry_dword(const std::string& key, const char* name, int def)
{
    // A missing value, or one stored as text, yields def. A stored DWORD is cast back to int, so a
    // negative value written by write_registry_dword reads back the same.
    auto v = platform::reg_get(key, name);
    if (!v || v->type != reg_value::kind::dword)
        return def;
    return static_cast<int>(v->dword);
}

wxString read_registry_string(const std::string& key, const char* name)
{
    auto v = platform::reg_get(key, name);
    // Only a text value counts: a missing value or a DWORD reads as an empty string. Stored text
    // is unescaped first, then decoded from UTF-8.
    if (!v || v->type != reg_value::kind::text)
        return {};
    return wxString::FromUTF8(unescape_text(v->text));
}

void write_registry_string(const std::string& key, wxString value, const char* name)
{
    // Encodes to UTF-8 before escaping, the reverse of read_registry_string's order.
    platform::reg_set(key, name, reg_value::of_text(escape_text(value.utf8_string())));
}

void write_registry_dword(const std::string& key, const char* name, int value)
{
    platform::reg_set(key, name, reg_value::of_dword(static_cast<std::uint32_t>(value)));
}

// The root-level overloads forward to the keyed functions with an empty subkey.
int read_registry_dword(const char* name, int def)
{
    return read_registry_dword(std::string(), name, def);
}

wxString read_registry_string(const char* name)
{
    return read_registry_string(std::string(), name);
}

void write_registry_string(wxString value, const char* name)
{
    write_registry_string(std::string(), std::move(value), name);
}

void write_registry_dword(const char* name, int value)
{
    write_registry_dword(std::string(), name, value);
}

// A number setting reads with its own fallback; a text setting reads as empty when missing.
int number_setting::get() const { return read_registry_dword(key, fallback); }
void number_setting::set(int value) const { write_registry_dword(key, value); }
wxString text_setting::get() const { return read_registry_string(key); }
void text_setting::set(const wxString& value) const { write_registry_string(value, key); }

// For example, id 123 gives History\123; ids() lists the subkeys under History.
std::string history_record::key_of(const std::string& id) { return std::string(root) + "\\" + id; }
std::vector<std::string> history_record::ids() { return platform::reg_subkeys(root); }
bool history_record::exists(const std::string& id) { return platform::reg_key_exists(key_of(id)); }
void history_record::remove(const std::string& id) { platform::reg_delete_key(key_of(id)); }
wxString history_record::text_value::get(const std::string& record) const
{
    return read_registry_string(record, name);
}
void history_record::text_value::set(const std::string& record, const wxString& value) const
{
    write_registry_string(record, value, name);
}
// A missing value reads as 0.
int history_record::number_value::get(const std::string& record) const { return read_registry_dword(record, name, 0); }
void history_record::number_value::set(const std::string& record, int value) const
{
    write_registry_dword(record, name, value);
}

wxString get_my_postal_code() { return setting::my_postal_code.get(); }
void set_my_postal_code(const std::string& value) { setting::my_postal_code.set(wxString::FromUTF8(value)); }
wxString get_my_paypal() { return setting::my_paypal.get(); }
void set_my_paypal(const wxString& value) { setting::my_paypal.set(value); }
wxString get_first_name() { return setting::first_name.get(); }
void set_first_name(const std::string& value) { setting::first_name.set(wxString::FromUTF8(value)); }
wxString get_last_name() { return setting::last_name.get(); }
void set_last_name(const wxString& value) { setting::last_name.set(value); }
wxString get_phone() { return setting::phone.get(); }
void set_phone(const std::string& value) { setting::phone.set(wxString::FromUTF8(value)); }
wxString get_ebay_user() { return setting::ebay_user.get(); }
void set_ebay_user(const std::string& value) { setting::ebay_user.set(wxString::FromUTF8(value)); }
wxString get_custom_label() { return setting::custom_label.get(); }
void set_custom_label(const std::string& value) { setting::custom_label.set(wxString::FromUTF8(value)); }
void set_store(const std::string& value) { setting::store.set(wxString::FromUTF8(value)); }
void set_ebay_details(const std::string& value) { setting::ebay_details.set(wxString::FromUTF8(value)); }
void set_ebay_access_token(const std::string& value) { setting::ebay_access_token.set(wxString::FromUTF8(value)); }
void set_ebay_refresh_token(const std::string& value) { setting::ebay_refresh_token.set(wxString::FromUTF8(value)); }
bool get_add_compatibility() { return setting::add_compatibility.on(); }
void set_template(const std::string& value) { setting::template_html.set(wxString::FromUTF8(value)); }

wxString get_template()
{
    wxString t = setting::template_html.get();
    if (!t.empty())
        return t;
    std::string logo = get_server_url() + "/media/partwright-logo.png";
    return wxString::FromUTF8(
        "<div style=\"text-align:center\"><img src=\"" + logo + "\" width=\"250\"></div><br>"
        "<h2 style=\"text-align:center\">Welcome to Partwright!</h2><br>"
        "Enter your contact information above.<br>"
        "To set up your eBay listing template, paste your HTML into the HTML tab, "
        "or click \"Load\" to use one of the supplied templates.<br>"
        "Use the Description Builder to customise the template: copy its tag words into the HTML as "
        "placeholders, and the program fills them in when it lists a part.<br>"
        "For example, $TITLE in the HTML is replaced by the listing title at upload.<br>"
        "Use $DESCRIPTION for the generated part description.<br>"
        "See the tutorials on our web site for more.");
}

std::int64_t settings_now()
{
    {
        // A test clock, when set, is called with the lock held. The inner block ends the lock
        // before the system clock is read, and that clock gives Unix seconds.
        auto seams = overrides.locked();
        if (seams->clock)
            return seams->clock();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void set_clock_for_tests(std::function<std::int64_t()> now)
{
    overrides.locked()->clock = std::move(now);
}

void set_access_token_source(std::function<wxString()> source)
{
    overrides.locked()->token_source = std::move(source);
}

wxString get_stored_ebay_access_token()
{
    return setting::ebay_access_token.get();
}

wxString get_ebay_access_token()
{
    // The source is copied out, and the lock ends with this statement, so the source runs
    // unlocked; a source that takes the same lock, as settings_now does, never starts with it
    // already held.
    const std::function<wxString()> source = overrides.locked()->token_source;
    return source ? source() : get_stored_ebay_access_token();
}

std::string get_server_url() { return setting_text_or(setting::server_url, PARTWRIGHT_SERVER_URL); }
// Unlike the endpoints around it, "eBay URL" has no build-time default: empty stays empty.
std::string get_ebay_url() { return setting::ebay_url.get().utf8_string(); }
std::string get_ebay_dev_id() { return setting_text_or(setting::ebay_dev_id, PARTWRIGHT_EBAY_DEV_ID); }
std::string get_ebay_app_id() { return setting_text_or(setting::ebay_app_id, PARTWRIGHT_EBAY_APP_ID); }
std::string get_ebay_cert_id() { return setting_text_or(setting::ebay_cert_id, PARTWRIGHT_EBAY_CERT_ID); }
std::string get_ebay_runame() { return setting_text_or(setting::ebay_runame, PARTWRIGHT_EBAY_RUNAME); }
