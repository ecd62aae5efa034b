#include "platform/outages.h"

#include "platform/guarded.h"
#include "platform/notices.h"

#include <set>
#include <utility>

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
            press_scope* holder = innermost_press->joins_ ? innermost_press->joins_ : innermost_press;
            add_paragraph(*holder->held_.locked(), text);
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
    innermost_press = outer_;
    notice n;
    n.text = take();
    if (n.text.empty())
        return;
    n.error_icon = true;
    show_notice(std::move(n));
}

std::string press_scope::take()
{
    return std::exchange(*held_.locked(), {});
}

bool hold_beside_outage(const notice& n)
{
    if (!innermost_press || n.kind == notice_kind::notification || n.text.empty())
        return false;
    press_scope* holder = innermost_press->joins_ ? innermost_press->joins_ : innermost_press;
    auto held = holder->held_.locked();
    if (held->empty())
        return false;
    if (held->find(n.text) == std::string::npos)
        add_paragraph(*held, n.text);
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

notice press_word(const unreachable_error& e, const std::string& held, const std::string& words)
{
    notice n;
    n.error_icon = true;
    if (!held.empty()) {
        n.text = held;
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
    if (!word.text.empty())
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
