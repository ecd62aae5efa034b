#pragma once
// Settings, the seller's profile and the eBay tokens, over the settings store.
//
// Texts are stored with line feeds escaped as backslash-n; a literal
// backslash is stored doubled, so every text round-trips exactly.
#include "core/settingkeys.h"

#include <wx/string.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

// The raw store, by key text. Outside this file's implementation only tests
// use them (to lay out a stored file); the program uses settingkeys.h.
int read_registry_dword(const char* name, int def);
wxString read_registry_string(const char* name);
void write_registry_string(wxString value, const char* name);
void write_registry_dword(const char* name, int value);

// The same for a subkey of "Software\Partwright" ("History\<seconds>", "Models", ...).
int read_registry_dword(const std::string& key, const char* name, int def);
wxString read_registry_string(const std::string& key, const char* name);
void write_registry_string(const std::string& key, wxString value, const char* name);
void write_registry_dword(const std::string& key, const char* name, int value);

// Named accessors.
wxString get_my_postal_code();
void set_my_postal_code(const std::string& value);
wxString get_my_paypal();
void set_my_paypal(const wxString& value);
wxString get_first_name();
void set_first_name(const std::string& value);
wxString get_last_name();
void set_last_name(const wxString& value);
wxString get_phone();
void set_phone(const std::string& value);
wxString get_ebay_user();
void set_ebay_user(const std::string& value);
wxString get_template();   // the built-in welcome page while "Template" is empty
void set_template(const std::string& value);
wxString get_custom_label();
void set_custom_label(const std::string& value);
void set_store(const std::string& value);
void set_ebay_details(const std::string& value);
void set_ebay_access_token(const std::string& value);
void set_ebay_refresh_token(const std::string& value);
bool get_add_compatibility();

// The access token for requests to the maker's server and eBay: what the
// installed source gives (the application installs ebay::access_token, which
// renews an expired token); without one the stored "eBay Access Token".
wxString get_ebay_access_token();
wxString get_stored_ebay_access_token();
void set_access_token_source(std::function<wxString()> source);

// Endpoints and application credentials (settings with build-time defaults).
std::string get_server_url();     // "Server URL"
std::string get_ebay_url();       // "eBay URL"; empty = eBay's real hosts
std::string get_ebay_dev_id();    // "eBay Dev ID"
std::string get_ebay_app_id();    // "eBay App ID"
std::string get_ebay_cert_id();   // "eBay Cert ID"
std::string get_ebay_runame();    // "eBay RuName"

// Test seam: the clock that token expiry is judged by.
void set_clock_for_tests(std::function<std::int64_t()> now);   // empty = real clock
std::int64_t settings_now();
