#include "core/settings.h"

#include "platform/settingsstore.h"

#include <chrono>
#include <mutex>

namespace {

using platform::reg_value;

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

std::mutex seam_mutex;
std::function<std::int64_t()> clock_override;
std::function<wxString()> token_source;

std::string setting_text_or(const char* name, const char* def)
{
    wxString v = read_registry_string(name);
    return v.empty() ? std::string(def) : v.utf8_string();
}

}

int read_registry_dword(const std::string& key, const char* name, int def)
{
    auto v = platform::reg_get(key, name);
    if (!v || v->type != reg_value::kind::dword)
        return def;
    return static_cast<int>(v->dword);
}

wxString read_registry_string(const std::string& key, const char* name)
{
    auto v = platform::reg_get(key, name);
    if (!v || v->type != reg_value::kind::text)
        return {};
    return wxString::FromUTF8(unescape_text(v->text));
}

void write_registry_string(const std::string& key, wxString value, const char* name)
{
    platform::reg_set(key, name, reg_value::of_text(escape_text(value.utf8_string())));
}

void write_registry_dword(const std::string& key, const char* name, int value)
{
    platform::reg_set(key, name, reg_value::of_dword(static_cast<std::uint32_t>(value)));
}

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

wxString get_my_postal_code() { return read_registry_string("My Postal Code"); }
void set_my_postal_code(const std::string& value) { write_registry_string(wxString::FromUTF8(value), "My Postal Code"); }
wxString get_my_paypal() { return read_registry_string("My PayPal"); }
void set_my_paypal(const wxString& value) { write_registry_string(value, "My PayPal"); }
wxString get_first_name() { return read_registry_string("First Name"); }
void set_first_name(const std::string& value) { write_registry_string(wxString::FromUTF8(value), "First Name"); }
wxString get_last_name() { return read_registry_string("Last Name"); }
void set_last_name(const wxString& value) { write_registry_string(value, "Last Name"); }
wxString get_phone() { return read_registry_string("Phone"); }
void set_phone(const std::string& value) { write_registry_string(wxString::FromUTF8(value), "Phone"); }
wxString get_ebay_user() { return read_registry_string("eBay user"); }
void set_ebay_user(const std::string& value) { write_registry_string(wxString::FromUTF8(value), "eBay user"); }
wxString get_custom_label() { return read_registry_string("Custom Label"); }
void set_custom_label(const std::string& value) { write_registry_string(wxString::FromUTF8(value), "Custom Label"); }
void set_store(const std::string& value) { write_registry_string(wxString::FromUTF8(value), "Store"); }
void set_ebay_details(const std::string& value) { write_registry_string(wxString::FromUTF8(value), "eBay Details"); }
void set_ebay_access_token(const std::string& value)
{
    write_registry_string(wxString::FromUTF8(value), "eBay Access Token");
}
void set_ebay_refresh_token(const std::string& value)
{
    write_registry_string(wxString::FromUTF8(value), "eBay Refresh Token");
}
bool get_add_compatibility() { return read_registry_dword("Add Compatibility", 0) != 0; }
void set_template(const std::string& value) { write_registry_string(wxString::FromUTF8(value), "Template"); }

wxString get_template()
{
    wxString t = read_registry_string("Template");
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
        std::lock_guard lock(seam_mutex);
        if (clock_override)
            return clock_override();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void set_clock_for_tests(std::function<std::int64_t()> now)
{
    std::lock_guard lock(seam_mutex);
    clock_override = std::move(now);
}

void set_access_token_source(std::function<wxString()> source)
{
    std::lock_guard lock(seam_mutex);
    token_source = std::move(source);
}

wxString get_stored_ebay_access_token()
{
    return read_registry_string("eBay Access Token");
}

wxString get_ebay_access_token()
{
    std::function<wxString()> source;
    {
        std::lock_guard lock(seam_mutex);
        source = token_source;
    }
    return source ? source() : get_stored_ebay_access_token();
}

std::string get_server_url() { return setting_text_or("Server URL", PARTWRIGHT_SERVER_URL); }
std::string get_ebay_url() { return read_registry_string("eBay URL").utf8_string(); }
std::string get_ebay_dev_id() { return setting_text_or("eBay Dev ID", PARTWRIGHT_EBAY_DEV_ID); }
std::string get_ebay_app_id() { return setting_text_or("eBay App ID", PARTWRIGHT_EBAY_APP_ID); }
std::string get_ebay_cert_id() { return setting_text_or("eBay Cert ID", PARTWRIGHT_EBAY_CERT_ID); }
std::string get_ebay_runame() { return setting_text_or("eBay RuName", PARTWRIGHT_EBAY_RUNAME); }
