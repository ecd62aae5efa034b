/*
 * Opens web pages through a replaceable opener kept in a function-local static, falling back to
 * the system browser when that opener is empty.
 */
#include "app/weblinks.h"

#include "core/textutil.h"
#include "settings/labelprompts.h"

#include <wx/utils.h>

namespace {

web_opener& opener()
{
    static web_opener o;
    return o;
}

}

bool is_http_address(const wxString& url)
{
    return is_web_address(url);
}

bool open_web_page(const wxString& url)
{
    if (!is_http_address(url))
        return false;
    if (opener())
        opener()(url);
    else
        wxLaunchDefaultBrowser(url);
    return true;
}

wxString mpn_search_link(const wxString& number)
{
    return "https://www.google.com/search?q=" + url_encode(number);
}

web_opener set_web_opener(web_opener o)
{
    // The previous opener is returned so that a caller can put it back; an empty one restores the
    // browser.
    web_opener previous = std::move(opener());
    opener() = std::move(o);
    return previous;
}
