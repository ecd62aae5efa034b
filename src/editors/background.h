#pragma once
// Work of the catalogue editors that must not hold up the GUI thread (their
// requests to eBay and the maker's server): it runs on a thread of its own,
// and what it gives is handed to the GUI thread, where it is used only while
// the window that asked for it still lives.
#include "platform/background.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

// Set while its owner (a window) lives; the owner's destructor clears it on
// the GUI thread. Background work keeps watch(), never the window.
class alive_flag {
public:
    alive_flag() : flag_(std::make_shared<bool>(true)) {}
    ~alive_flag() { *flag_ = false; }
    alive_flag(const alive_flag&) = delete;
    alive_flag& operator=(const alive_flag&) = delete;

    std::weak_ptr<bool> watch() const { return flag_; }

private:
    std::shared_ptr<bool> flag_;
};

// Runs work on a thread of its own. On the GUI thread afterwards, and only
// while `alive` is still set: done with what work returned, or failed with
// the text of what it threw. Nothing runs when the application has ended.
template <class T>
void run_in_background(std::weak_ptr<bool> alive, std::function<T()> work, std::function<void(T)> done,
                       std::function<void(const std::string&)> failed)
{
    platform::run_in_background<T>(
        std::move(work),
        [alive = std::move(alive)] {
            const auto flag = alive.lock();
            return flag && *flag;
        },
        std::move(done), std::move(failed));
}

using platform::wait_for_background_work;
