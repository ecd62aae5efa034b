#pragma once
// libcurl, the network's library, opened on the first request (start-up's
// first check, on its own thread) rather than with the program: with it come
// some twenty libraries (TLS, Kerberos, LDAP, HTTP/2, SSH) that the first
// window does not need. Every call of the program into libcurl goes through
// this table.
#include <curl/curl.h>

namespace platform {

struct curl_functions {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_free) free;
};

// The table, libcurl opened and started (curl_global_init) on the first
// call, from any thread; throws system_library_missing (systemlibrary.h)
// when libcurl cannot be opened, and again on every later call.
const curl_functions& curl_library();

}
