#pragma once
// A short-lived desktop notification. It may be asked for from any thread and
// returns at once: it goes through the notice sink (platform/notices.h) as
// notice_kind::notification, and the GUI thread shows it for three seconds.
#include <string>

// The title is cut to 63 characters and the text to 255.
void notify(const wchar_t* title, const wchar_t* text);
// The same with UTF-8 texts.
void notify(const std::string& title, const std::string& text);
