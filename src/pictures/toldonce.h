#pragma once
// A failure that every picture of a burst meets alike (the photos folder
// cannot be made or written while a camera sends five pictures) is told
// once: the first failure is told, the ones after it stay quiet until a
// picture gets through again, and the next failure after that is told anew.
// Copies share one state. Any thread.
#include <atomic>
#include <memory>

class told_once {
public:
    // True for the first failure since the start or since the last success:
    // the one to tell.
    bool first_failure() const { return !failed_->exchange(true); }
    // A picture got through: the next failure is told again.
    void succeeded() const { failed_->store(false); }

private:
    std::shared_ptr<std::atomic<bool>> failed_ = std::make_shared<std::atomic<bool>>(false);
};
