#include "platform/outages.h"

#include "platform/guarded.h"
#include "platform/notices.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace platform {

namespace {

guarded<std::set<std::string>> outages;   // names of servers in an outage
thread_local bool told_now = false;   // set on the GUI thread only
thread_local press_scope* innermost_press = nullptr;
thread_local notice* press_word_now = nullptr;   // GUI thread, in a handler whose word waits
thread_local bool folding = false;               // GUI thread, in a fold_scope

std::string first_line(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// Two texts as paragraphs of one message.
void add_paragraph(std::string& text, const std::string& more)
{
    if (more.empty())
        return;
    if (!text.empty())
        text += "\n\n";
    text += more;
}

}

std::string outage_text(const std::string& server, const std::string& address, const std::string& not_done,
                        const std::string& reason)
{
    std::string text = server + " at " + address + " cannot be reached: " +
                       (not_done.empty() ? std::string("a request was not answered") : not_done) + ".";
    if (!reason.empty())
        text += "\n" + reason;
    return text;
}

bool server_unreachable(const std::string& server, const std::string& address, const std::string& not_done,
                        const std::string& reason)
{
    const std::string text = outage_text(server, address, not_done, reason);
    {
        // Held before the outages let go: a failure of the same outage seen
        // on another thread of the press finds the notice held.
        auto servers = outages.locked();
        if (!servers->insert(server).second)
            return false;
        if (innermost_press) {
            innermost_press->hold_outage(text);
            return true;
        }
    }
    notice n;
    n.text = text;
    n.error_icon = true;
    show_notice(std::move(n));
    return true;
}

unreachable_error::unreachable_error(const std::string& text, std::string line, bool began)
    : std::runtime_error(text), line_(line.empty() ? first_line(text) : std::move(line)), began_(began)
{
}

press_scope::press_scope() : outer_(innermost_press)
{
    innermost_press = this;
}

press_scope::press_scope(press_scope* press) : press_scope()
{
    joins_ = press && press->joins_ ? press->joins_ : press;
}

press_scope::~press_scope()
{
    wait_for_pieces();
    innermost_press = outer_;
    held_words words = std::exchange(*held_.locked(), {});
    if (outer_ && !words.outage.empty()) {
        outer_->hold_outage(words.outage);
        for (notice& n : words.apart)
            show_notice(std::move(n));   // the scope around this one holds them now
        return;
    }
    tell(std::move(words));
}

press_scope& press_scope::holder()
{
    return joins_ ? *joins_ : *this;
}

void press_scope::hold_outage(const std::string& text)
{
    auto held = holder().held_.locked();
    // A piece beside the press's own work, after the press's word was told:
    // one line beside it.
    if (beside_ && held->told) {
        hold_line(*held, first_line(text));
        return;
    }
    add_paragraph(held->outage, text);
}

void press_scope::hold_line(held_words& held, const std::string& line)
{
    if (std::find(held.lines.begin(), held.lines.end(), line) == held.lines.end())
        held.lines.push_back(line);
}

void press_scope::wait_for_pieces()
{
    held_.locked().wait(pieces_ended_, [](const held_words& h) { return h.pieces == 0; });
}

std::string press_scope::held_words::word() const
{
    // The pieces' lines and the notices of the work join the outage's, each
    // once, after it.
    std::string text = outage;
    for (const std::string& line : lines)
        if (text.find(line) == std::string::npos)
            add_paragraph(text, line);
    for (const notice& n : apart)
        if (text.find(n.text) == std::string::npos)
            add_paragraph(text, n.text);
    return text;
}

std::string press_scope::held_words::take_word()
{
    std::string taken = word();
    outage.clear();
    lines.clear();
    apart.clear();
    return taken;
}

void press_scope::tell(held_words words)
{
    if (!words.outage.empty()) {
        notice n;
        n.text = words.word();
        n.error_icon = true;
        show_notice(std::move(n));
        return;
    }
    if (!words.lines.empty() && !words.line_said) {
        notice n;
        n.kind = notice_kind::notification;
        n.error_icon = true;
        for (const std::string& line : words.lines)
            n.text += (n.text.empty() ? "" : " ") + line;
        show_notice(std::move(n));
    }
    for (notice& n : words.apart)
        show_notice(std::move(n));
}

std::string press_scope::take()
{
    auto held = holder().held_.locked();
    if (held->outage.empty())
        return {};
    return held->take_word();
}

std::function<void()> beside_press(std::function<void()> work)
{
    press_scope* const press = innermost_press ? &innermost_press->holder() : nullptr;
    // Counted from now: the press's word waits for the piece, which lets go
    // once it has run, or when it is dropped unrun.
    struct counted {
        press_scope* press;
        explicit counted(press_scope* p) : press(p) { ++press->held_.locked()->pieces; }
        ~counted()
        {
            --press->held_.locked()->pieces;
            press->pieces_ended_.notify_all();
        }
        counted(const counted&) = delete;
        counted& operator=(const counted&) = delete;
    };
    auto count = press ? std::make_shared<counted>(press) : nullptr;
    return [press, count = std::move(count), work = std::move(work)]() mutable {
        {
            press_scope piece(press);
            piece.beside_ = press != nullptr;
            try {
                work();
            } catch (const unreachable_error& e) {
                // An outage that began here is held by the press already; a
                // failure in one told before is a line of the press's word.
                if (!press)
                    tell_outage_failure(e);
                else if (!e.began())
                    press_scope::hold_line(*press->held_.locked(), e.line());
            } catch (const std::exception& e) {
                notice n;
                n.kind = notice_kind::process_failure;
                n.text = e.what();
                n.error_icon = true;
                show_notice(std::move(n));
            }
        }
        count.reset();
    };
}

void press_scope::forget_outage()
{
    held_.locked()->outage.clear();
}

bool hold_in_press(const notice& n)
{
    if (!innermost_press || n.kind == notice_kind::notification || n.text.empty())
        return false;
    auto held = innermost_press->holder().held_.locked();
    if (innermost_press->beside_ && held->told) {
        press_scope::hold_line(*held, n.text);
        return true;
    }
    const bool raised_before = std::any_of(held->apart.begin(), held->apart.end(),
                                           [&n](const notice& earlier) { return earlier.text == n.text; });
    if (!raised_before)
        held->apart.push_back(n);
    return true;
}

press_scope* current_press_scope()
{
    return innermost_press;
}

std::string take_held_outage_notices()
{
    return innermost_press ? innermost_press->take() : std::string();
}

std::string with_held_words(const std::string& text)
{
    if (!innermost_press)
        return text;
    std::string said;
    {
        auto held = innermost_press->holder().held_.locked();
        said = held->take_word();
        // The question is the press's word: what a piece meets afterwards
        // is a line beside it.
        held->told = true;
    }
    add_paragraph(said, text);
    return said;
}

void tell_held_words()
{
    if (!innermost_press)
        return;
    press_scope& press = innermost_press->holder();
    press.wait_for_pieces();
    press_scope::held_words words;
    {
        auto held = press.held_.locked();
        words = std::exchange(*held, {});
        held->told = true;
        held->line_said = words.line_said;
        held->pieces = words.pieces;
    }
    // Shown from outside the scope, which would hold them again.
    press_scope* const scope = std::exchange(innermost_press, nullptr);
    press_scope::tell(std::move(words));
    innermost_press = scope;
}

notice press_word(const unreachable_error& e, const std::string& held, const std::string& words)
{
    notice n;
    n.error_icon = true;
    if (!held.empty()) {
        n.text = held;
        // What the press held began elsewhere in it (a piece's outage): this
        // failure, in an outage told before, is named in the box as well.
        if (!e.began() && held.find(e.line()) == std::string::npos)
            add_paragraph(n.text, e.line());
        add_paragraph(n.text, words);
        return n;
    }
    if (e.began())
        return n;   // its notice was shown as the outage began
    n.kind = notice_kind::notification;
    n.text = e.line();
    if (!words.empty())
        n.text += " " + words;
    return n;
}

void tell_outage_failure(const unreachable_error& e, const std::string& words)
{
    // The press's word waits on this thread with the outage's notice: the
    // words join it.
    if (press_word_now && !press_word_now->text.empty()) {
        add_to_press_word(words);
        return;
    }
    notice word = press_word(e, take_held_outage_notices(), words);
    if (word.text.empty())
        return;
    // The outage began in this press: its box is the press's one word, told
    // by the press's next question or its end, with what comes meanwhile.
    if (innermost_press && word.kind != notice_kind::notification) {
        innermost_press->hold_outage(word.text);
        return;
    }
    if (innermost_press) {
        // A piece beside a press, or a press whose pieces still run (this
        // scope's or one around it): the line waits for the press's word,
        // to be one word with what the pieces meet.
        for (press_scope* scope = innermost_press; scope; scope = scope->outer_) {
            auto held = scope->holder().held_.locked();
            if (scope->beside_ || held->pieces > 0) {
                press_scope::hold_line(*held, word.text);
                return;
            }
        }
        innermost_press->holder().held_.locked()->line_said = true;
    }
    show_notice(std::move(word));
}

bool tell_if_outage(const std::exception_ptr& error, const std::string& words)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const unreachable_error& e) {
        tell_outage_failure(e, words);
        return true;
    } catch (...) {
        return false;
    }
}

void add_to_press_word(const std::string& words)
{
    // An empty word: the failure's notice was shown as its outage began.
    if (!press_word_now || press_word_now->text.empty() || words.empty())
        return;
    if (press_word_now->kind == notice_kind::notification)
        press_word_now->text += " " + words;
    else
        add_paragraph(press_word_now->text, words);
}

std::string take_press_word()
{
    if (!press_word_now)
        return {};
    return std::exchange(press_word_now->text, {});
}

std::string take_failure_words(const std::string& error)
{
    if (!failure_already_told())
        return error;
    std::string word = take_press_word();
    if (word.empty())
        return word;   // the outage was told as it began
    // The failure is the outage's when the word names it (its first line);
    // another failure beside the outage the work began follows the word.
    const std::string named = error.substr(0, error.find('\n'));
    if (!named.empty() && word.find(named) == std::string::npos)
        word += "\n\n" + error;
    return word;
}

outage_detail::word_scope::word_scope(notice* word) : previous(press_word_now)
{
    press_word_now = word;
}

outage_detail::word_scope::~word_scope()
{
    press_word_now = previous;
}

outage_detail::fold_scope::fold_scope() : previous(folding)
{
    folding = true;
}

outage_detail::fold_scope::~fold_scope()
{
    folding = previous;
}

bool outage_detail::fold_into_press_word(const std::string& text)
{
    if (!folding || !press_word_now)
        return false;
    if (press_word_now->text.find(text) == std::string::npos)
        add_paragraph(press_word_now->text, text);
    return true;
}

void server_answered(const std::string& server)
{
    outages.locked()->erase(server);
}

bool server_in_outage(const std::string& server)
{
    return outages.locked()->count(server) != 0;
}

bool told_as_outage(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const unreachable_error&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool failure_already_told()
{
    return told_now;
}

outage_detail::told_scope::told_scope(bool told) : previous(told_now)
{
    told_now = told;
}

outage_detail::told_scope::~told_scope()
{
    told_now = previous;
}

void forget_outages()
{
    outages.locked()->clear();
}

}
