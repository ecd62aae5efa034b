/*
 * Checks that an address is http(s) before handing it to the default browser, or to an opener
 * installed in its place, and builds a part-number search address. The opener lives in a
 * function-local static that open_web_page reads on every call.
 */
#include "platform/weblinks.h"

#include "platform/nobrowser.h"
#include "platform/percentencode.h"


namespace {

web_opener& opener()
{
    static web_opener o;
    return o;
}

}

bool is_http_address(const wxString& url)
{
    const wxString lower = url.Lower();
    for (const char* scheme : {"http://", "https://"})
        if (lower.StartsWith(scheme) && lower.length() > wxString(scheme).length())
            return true;
    return false;
}

bool open_web_page(const wxString& url)
{
    if (!is_http_address(url))
        return false;
    if (opener())
        opener()(url);
    else
        launch_browser(url);
    return true;
}

wxString mpn_search_link(const wxString& number)
{
    // Only ASCII letters and digits pass as they are; any other UTF-8 byte becomes lowercase hex,
    // so "AB-12" gives "AB%2d12".
    const std::string query =
        platform::percent_encode(number.utf8_string(), platform::is_ascii_alnum, platform::hex_case::lower);
    return "https://www.google.com/search?q=" + wxString::FromAscii(query.c_str());
}

web_opener set_web_opener(web_opener o)
{
    web_opener previous = std::move(opener());
    opener() = std::move(o);
    return previous;
}
