#include "platform/curllibrary.h"

#include "platform/systemlibrary.h"

namespace platform {

namespace {

curl_functions open_curl()
{
    // The library the program was built against: libcurl's interface has
    // kept this name since 2006.
    const system_library lib("libcurl.so.4");
    curl_functions f{};
    f.global_init = lib.function<decltype(f.global_init)>("curl_global_init");
    f.easy_init = lib.function<decltype(f.easy_init)>("curl_easy_init");
    f.easy_setopt = lib.function<decltype(f.easy_setopt)>("curl_easy_setopt");
    f.easy_perform = lib.function<decltype(f.easy_perform)>("curl_easy_perform");
    f.easy_getinfo = lib.function<decltype(f.easy_getinfo)>("curl_easy_getinfo");
    f.easy_cleanup = lib.function<decltype(f.easy_cleanup)>("curl_easy_cleanup");
    f.easy_strerror = lib.function<decltype(f.easy_strerror)>("curl_easy_strerror");
    f.slist_append = lib.function<decltype(f.slist_append)>("curl_slist_append");
    f.slist_free_all = lib.function<decltype(f.slist_free_all)>("curl_slist_free_all");
    f.url = lib.function<decltype(f.url)>("curl_url");
    f.url_set = lib.function<decltype(f.url_set)>("curl_url_set");
    f.url_get = lib.function<decltype(f.url_get)>("curl_url_get");
    f.url_cleanup = lib.function<decltype(f.url_cleanup)>("curl_url_cleanup");
    f.free = lib.function<decltype(f.free)>("curl_free");
    if (f.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        throw system_library_missing("libcurl.so.4 could not be started");
    return f;
}

}

const curl_functions& curl_library()
{
    // A static's initialisation runs once, whichever thread comes first;
    // one that threw is tried again by the next call.
    static const curl_functions functions = open_curl();
    return functions;
}

}
