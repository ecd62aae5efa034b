#pragma once
// One running program per settings folder. The first process of a folder
// holds a lock on "instance.lock" there (the kernel lets go of it when the
// process ends, however it ends) and listens on the local socket
// "instance.sock" beside it; a later process of the same folder finds the
// lock taken and asks the first, through that socket, to come to the front.
// The folder is the user's own (mode 0700) and the first process answers
// only processes of its own user.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace platform {

class single_instance {
public:
    // Tries to take the folder's lock (creating the folder, mode 0700, when
    // it is missing). Never throws: a folder that cannot be used counts as
    // free, so that the program still starts.
    explicit single_instance(const std::string& folder);
    // Stops listening and lets go of the lock.
    ~single_instance();
    single_instance(const single_instance&) = delete;
    single_instance& operator=(const single_instance&) = delete;

    // Whether this process holds the lock: no other process of the folder runs.
    bool first() const { return lock_fd_ >= 0 || !usable_; }

    // First process only: answers the requests of later ones; on_raise runs
    // on a thread of this object for each request of a process of the same
    // user. False when the socket cannot be set up (the program runs on, and
    // a later start cannot reach it).
    bool listen(std::function<void()> on_raise);

    // Later process: asks the first one to come to the front and waits for
    // its answer; false when it did not answer within the time.
    bool ask_first_to_raise(int timeout_ms = 5000) const;

private:
    std::string folder_;
    bool usable_ = false;
    int lock_fd_ = -1;
    int listen_fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}
