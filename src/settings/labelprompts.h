#pragma once
// How label printing reaches the user: its message boxes, the printer alert
// and the listing page it opens. Tag printing runs on the GUI thread and on
// the upload thread. The presenters below always run on the GUI thread: a
// caller on another thread hands them over and waits for the answer, as the
// upload thread does with its other messages. Tests put recorders in place
// of the presenters.
#include <wx/string.h>

#include <functional>

struct label_prompts {
    // A message box with an OK button.
    std::function<void(const wxString& text, const wxString& caption)> message;
    // The printer alert (caption "Partwright"). With do_not_show, a first
    // button "Do not show again" and "OK" as the default; returns true when
    // the user chose "Do not show again". Without, "OK" alone.
    std::function<bool(const wxString& text, bool do_not_show)> printer_alert;
    // Opens a page in the default browser; only http(s) addresses reach it.
    std::function<void(const wxString& url)> open_page;
};

// Replaces the presenters (an empty member keeps the default); returns the old set.
label_prompts set_label_prompts(label_prompts prompts);
// The prompts as callers use them, from any thread: each member runs the
// presenter in force on the GUI thread and returns its answer. Without a
// running application, a caller off the GUI thread gets the text on
// standard error and the alert's default answer.
label_prompts get_label_prompts();
