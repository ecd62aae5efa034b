#pragma once
// The one place that knows a server cannot be reached. A server is what the
// seller knows by one name ("eBay", whose hosts are one server; "The maker's
// server"), whatever its address. An outage of a server begins with the first failure to reach it since it last answered: that
// failure shows one notice naming the server and what was not done; later
// failures of the same outage add nothing; the server's next answer ends the
// outage. The pages stay usable throughout: what failed is left undone, and
// the failure reaches its caller as before (unreachable_error), who only does
// not tell it again. Any thread.
//
// HttpRequest reports here by itself for every request that names its server
// (HttpRequest::server_name): the maker's server and eBay.
#include "platform/guarded.h"
#include "platform/notices.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// A failure to reach `server` ("The maker's server"; the key of the outage)
// at `address` ("127.0.0.1:6390", named in the notice); not_done says what
// was not done ("the parts' pictures were not loaded"), reason why, in the
// seller's words. True when it began the outage (its notice went to the
// notice sink).
bool server_unreachable(const std::string& server, const std::string& address, const std::string& not_done,
                        const std::string& reason);

// The server answered: its outage, if any, is over.
void server_answered(const std::string& server);

// Whether the server is in an outage.
bool server_in_outage(const std::string& server);

// The notice of an outage's first failure:
// "The maker's server at 127.0.0.1:6390 cannot be reached: the parts'
// pictures were not loaded." and the reason on a line of its own.
std::string outage_text(const std::string& server, const std::string& address, const std::string& not_done,
                        const std::string& reason);

// A request failed because its server cannot be reached; the outage place
// has told the user (or holds its notice for the press's one word, below),
// or the outage was told before. Callers leave their work undone and show
// nothing of their own: the press's one word says it (press_word).
class unreachable_error : public std::runtime_error {
public:
    // `line`: the failure on one line, in the seller's words ("eBay at
    // 127.0.0.1:6390 cannot be reached: the item was not listed."), what a
    // later press in the same outage is told; empty: the text's first line.
    // `began`: this failure began the outage (server_unreachable said so).
    explicit unreachable_error(const std::string& text, std::string line = {}, bool began = false);
    const std::string& line() const { return line_; }
    bool began() const { return began_; }

private:
    std::string line_;
    bool began_;
};

// Whether the exception is an unreachable_error.
bool told_as_outage(const std::exception_ptr& error);

// True on the GUI thread while a failure handler of run_off_gui_thread runs
// for an unreachable_error, whose one word (press_word) is told when the
// handler returns: meanwhile the handler's message boxes are answered unseen
// and its notices dropped. False elsewhere.
bool failure_already_told();

namespace outage_detail {
// Set by run_off_gui_thread around a failure handler.
struct told_scope {
    explicit told_scope(bool told);
    ~told_scope();
    told_scope(const told_scope&) = delete;
    told_scope& operator=(const told_scope&) = delete;
    bool previous;
};
}

// --- One press, one word ---------------------------------------------------
// The work of one press of the seller, on the thread that does it: an
// outage that begins there is not shown as it begins; its notice is held
// for the press's one word (press_word), which the end of the press tells.
// run_off_gui_thread holds them so for every piece of its work, run_upload
// for an upload, a save queue for each save. The other notices the work
// raises are held too, whether they came before the outage or after it:
// beside an outage's notice they join it, one box naming both; without an
// outage they wait for the end of the work, where each is shown once. What
// a scope holds and nobody took is told when the scope ends: an outage is
// never left untold. Scopes nest: the innermost holds, and hands what it
// held on to the scope around it when it ends. Any thread; a scope stays on
// the thread that made it.
class press_scope {
public:
    press_scope();
    // The scope of a piece of the work of `press` that runs on a thread of
    // its own (a picture's transfer beside its upload): an outage that
    // begins here, and a notice raised here, are held by `press`, which
    // outlives this scope, at once. Null: an ordinary scope.
    explicit press_scope(press_scope* press);
    ~press_scope();
    press_scope(const press_scope&) = delete;
    press_scope& operator=(const press_scope&) = delete;
    // Takes what the scope holds of outages: the notices of the outages that
    // began in it, with the notices of the work joined to them (empty: none
    // began; the work's notices then still wait for the end of the scope).
    std::string take();
    // Drops the notices of the outages that began in the scope, for work
    // that tells its outage its own way (start-up's connection dialog); the
    // work's other notices are still shown when the scope ends.
    void forget_outage();
    // Work of this press for a thread of its own, made on the press's
    // thread (beside_press).
    friend std::function<void()> beside_press(std::function<void()> work);

private:
    struct held_words {
        std::string outage;          // the outages' notices, and the words that tell them
        std::vector<notice> apart;   // the work's other notices, each once
        // The lines of the pieces' failures in an outage told before this
        // press, each once: they join the outage's word, or are the press's
        // one line, unless the press said a line of its own.
        std::vector<std::string> lines;
        bool line_said = false;      // the press told a failure in an outage as a line
        bool told = false;           // the press's word was told (a question carried it)
        int pieces = 0;              // pieces beside the press still to end (beside_press)
        // The outage's notice with the work's notices after it, each once.
        std::string word() const;
        // The word, its parts then forgotten (what was told stays known).
        std::string take_word();
    };
    // Where this scope's words are held: the press it is a piece of, or itself.
    press_scope& holder();
    // Holds `text`, an outage's notice or a word that tells one, for the
    // press; a piece's, once the press's word was told, as a line.
    void hold_outage(const std::string& text);
    static void hold_line(held_words& held, const std::string& line);
    // Shows what was held, as the end of a press shows it: the outage's word
    // in one box, else its one line, and each of the work's notices.
    static void tell(held_words words);
    // Waits until the pieces beside this press have ended (beside_press).
    void wait_for_pieces();

    press_scope* outer_;
    press_scope* joins_ = nullptr;
    bool beside_ = false;   // a piece of beside_press, whose failures are its own to tell
    guarded<held_words> held_;   // a piece's thread adds to it
    std::condition_variable pieces_ended_;
    friend bool server_unreachable(const std::string&, const std::string&, const std::string&,
                                   const std::string&);
    friend bool hold_in_press(const notice&);
    friend void tell_outage_failure(const unreachable_error&, const std::string&);
    friend std::string with_held_words(const std::string&);
    friend void tell_held_words();
};

// Work of the press under way on this thread that runs beside it on a
// thread of its own, and may outlast the press's own work (an offer made
// beside an upload): the returned function runs it there as a piece of the
// press. Its outages and notices are the press's; a failure it throws is
// the press's too (an outage's by the press's word, or one line when the
// outage was told before; another as a notice of the press). The press's
// word (tell_held_words, its end) waits until the piece has run, or the
// function was dropped unrun. Without a press on this thread the piece is a
// press of its own. Made on the press's thread; run on any.
std::function<void()> beside_press(std::function<void()> work);

// A notice raised by the work of a press (a press scope on this thread):
// the press holds it (true), joined to the outage's notice it holds, or
// else to be shown when the press's work ends (once, however often it was
// raised). False elsewhere, and for a notification (it goes by itself).
bool hold_in_press(const notice& n);

// The innermost press scope on this thread; null when there is none.
press_scope* current_press_scope();

// Takes what the innermost press scope on this thread holds of outages
// (press_scope::take; empty: there is none, or it holds none).
std::string take_held_outage_notices();

// `text` (a question or message of the press's work) with all the innermost
// press scope on this thread holds in front of it: the outage's word, or
// else the texts of the notices that wait, each a paragraph. The scope
// holds nothing afterwards: the question carries the press's word instead
// of a box before or after it. `text` alone when nothing is held.
std::string with_held_words(const std::string& text);

// Tells at once all the innermost press scope on this thread holds, as its
// end would: the outage's word in one box, else each waiting notice. For
// long work whose word is due before the work is over (an upload before it
// stops counting as running).
void tell_held_words();

// How a press whose work met an outage is told, once: `held` is what its
// scope held (the outage began in this press): that notice, the failure's
// line after it when the failure was in an outage told before (what the
// press held began in a piece of it), and `words` (what the press did not
// do, empty: nothing to add) on a line of its own, in one message box. Without `held`, when the failure began the outage
// outside any press scope, its notice was shown as it began: nothing more
// (an empty text). Else the outage was told before: one line, never a box
// (a desktop notification, or the main window's status line), the
// failure's line and `words`. The one way a failure in an outage is put to
// the seller.
notice press_word(const unreachable_error& e, const std::string& held, const std::string& words);

// Tells a failure in an outage met by the work of the press under way on
// this thread: press_word with what this thread's press scope holds
// (take_held_outage_notices), unless that word is empty. For work that goes
// on after the failure (an upload past its report), or that has no scope to
// end it. A box (the outage began in this press) is held by the press
// scope again, for the press's next question or its end to tell, with what
// the rest of the work raises; a line goes at once, but for a piece's
// beside a press (beside_press), and for the press's own while such pieces
// still run: the press holds those for its word. On the GUI
// thread while the press's word waits to be told (in a handler of
// run_off_gui_thread whose work held the outage's notice): `words` join that
// word instead.
void tell_outage_failure(const unreachable_error& e, const std::string& words = {});

// tell_outage_failure(e, words) when `error` is an unreachable_error e: true.
// False, telling nothing, for any other error (or none).
bool tell_if_outage(const std::exception_ptr& error, const std::string& words = {});

// In a failure handler of run_off_gui_thread for an unreachable_error (GUI
// thread, while failure_already_told() holds): the press's one word is shown
// when the handler returns. The handler may add what its press did not do
// ("The listing was stopped and is kept on the page."), or take the word to
// tell it in its own window (a dialog's status line), and then it is not
// shown. Elsewhere: adding does nothing, taking gives nothing.
void add_to_press_word(const std::string& words);
std::string take_press_word();

// In a failure handler of run_off_gui_thread that tells its failure in a
// line of its window's own (a dialog's status line): what that line says.
// For a failure in an outage, the press's word, taken (it is then not shown
// beside the line), with the handler's own failure after it when that is
// another; empty when the outage was told as it began. For any other
// failure, `error` itself.
std::string take_failure_words(const std::string& error);

namespace outage_detail {
// Set by run_off_gui_thread around a handler whose press's word waits.
struct word_scope {
    explicit word_scope(notice* word);
    ~word_scope();
    word_scope(const word_scope&) = delete;
    word_scope& operator=(const word_scope&) = delete;
    notice* previous;
};
// Set by run_off_gui_thread around the handler of work that held an
// outage's notice and failed otherwise, or went on without what the outage
// left undone: what the handler tells of another failure (its notices; a
// failure handler's message boxes and what it throws) joins the press's
// word, whose one box says both.
struct fold_scope {
    fold_scope();
    ~fold_scope();
    fold_scope(const fold_scope&) = delete;
    fold_scope& operator=(const fold_scope&) = delete;
    bool previous;
};
// In a fold_scope: adds `text` to the press's word as a paragraph of its
// own (nothing when the word says it already) and returns true. False
// elsewhere.
bool fold_into_press_word(const std::string& text);
}

// Tests: forgets every outage.
void forget_outages();

}
