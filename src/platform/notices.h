#pragma once
// Messages that arise off the GUI thread (HTTP completions, worker threads).
// They go to one replaceable sink: the application installs one that shows a
// dialog on the GUI thread (CallAfter, without waiting); tests install one
// that records them.
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class notice_kind {
    message,            // plain message with OK
    send_failure,       // "Failed to send request to ..." with "Do No Show Again"
    process_failure,    // "Failed to process reply from ..."
    connection_lost,    // "Connection to server lost while downloading ..."
    item_specifics,     // "Failed to get item specifics: ..." with "Do No Show Again"
    notification,       // desktop notification (caption is its title), gone after three seconds; never modal
};

struct notice {
    notice_kind kind = notice_kind::message;
    std::string text;
    std::string caption = "Message";
    bool error_icon = false;
    // Called on the GUI thread when the user chose "Do No Show Again".
    std::function<void()> on_do_not_show_again;
};

using notice_sink = std::function<void(const notice&)>;

// Replaces the sink; returns the previous one. The default writes to stderr.
notice_sink set_notice_sink(notice_sink sink);

// Hands a notice to the sink; never throws. Once the application has begun
// to end (guithread.h) no window can show it any more: it is written to
// stderr and kept for the program's last word (take_untold_notices).
void show_notice(notice n);
// The same for a plain message with OK.
void show_message(std::string text, std::string caption = "Message");

// The texts of the notices kept since the application began to end, oldest
// first; the list is empty afterwards. Any thread.
std::vector<std::string> take_untold_notices();
// Keeps a text for the program's last word, as a notice handed over once
// the application has begun to end is kept. Any thread.
void keep_for_last_word(std::string text);
// Whether any text is kept for the program's last word. Any thread.
bool untold_notices_kept();

// The program's last word, once nothing more runs that could tell anything:
// the texts kept since the application began to end are written to the
// failure files (failurefiles.h: the request file lists them under
// "Partwright ended before it could tell:", the reply file holds them one a
// line), and the list is empty afterwards. True when none was kept (nothing
// is written then). Any thread.
bool write_down_untold_notices();

}
