/*
 * Both notify overloads turn their texts into wxString, reading a null wide pointer as empty. post
 * then cuts the texts by characters and hands a notification notice to platform::show_notice.
 */
#include "ebay/notify.h"

#include "platform/notices.h"

#include <wx/string.h>

namespace {

// The first max characters (code points, not bytes) of a text, as UTF-8.
std::string cut(const wxString& text, size_t max)
{
    return (text.length() > max ? text.Left(max) : text).utf8_string();
}

void post(const wxString& title, const wxString& text)
{
    platform::notice n;
    n.kind = platform::notice_kind::notification;
    n.caption = cut(title, 63);
    n.text = cut(text, 255);
    platform::show_notice(std::move(n));
}

}

void notify(const wchar_t* title, const wchar_t* text)
{
    post(wxString(title ? title : L""), wxString(text ? text : L""));
}

void notify(const std::string& title, const std::string& text)
{
    post(wxString::FromUTF8(title), wxString::FromUTF8(text));
}
