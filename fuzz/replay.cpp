// Replays saved inputs through the fuzz targets without libFuzzer (the GCC
// trees): "fuzz_replay TARGET CORPUS [PATH...]" feeds every file of the
// folder CORPUS, then every PATH (a file, or a folder whose files are fed in
// name order; a missing one is passed over) to the target named TARGET. A
// crash or sanitizer report fails the run; so do an unknown target, a corpus
// folder that is missing or empty (nothing would be tested), and an input
// that costs the target more than a second of processor time for each
// 256 KiB it has begun (a reader that slow is at fault as much as one that
// crashes; PW_FUZZ_SECONDS sets another time for each 256 KiB). Processor
// time, not the clock: a loaded machine or a slow disk (the settings file is
// flushed to it) makes an input wait, not work. Beside it a generous ceiling
// by the clock, 30 s for each 256 KiB begun (PW_FUZZ_CLOCK_SECONDS sets
// another), catches a reader that waits (for a lock, a peer, a file that
// never ends): the run ends there, naming the input, rather than hanging
// until the test's own time-out says nothing of which input it was.
//
// Every failure says why on the standard error in words of its own (the
// CTest tests of the replay itself match them).
#include "fuzzinput.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::chrono::duration<double> processor_time()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::duration<double>(double(now.tv_sec) + double(now.tv_nsec) / 1e9);
}

// `each` seconds (the variable `name`, when set, in place of it) for each
// 256 KiB begun of an input of that many bytes.
std::chrono::duration<double> per_chunk(std::size_t bytes, const char* name, double each)
{
    const char* seconds = std::getenv(name);
    if (seconds && *seconds)
        each = std::atof(seconds);
    const std::size_t chunk = 256 * 1024;
    return std::chrono::duration<double>(each * double(std::max<std::size_t>(1, (bytes + chunk - 1) / chunk)));
}

// The processor time an input of that many bytes may take.
std::chrono::duration<double> time_allowed(std::size_t bytes)
{
    return per_chunk(bytes, "PW_FUZZ_SECONDS", 1.0);
}

// The time by the clock after which an input counts as waiting for ever.
std::chrono::duration<double> clock_ceiling(std::size_t bytes)
{
    return per_chunk(bytes, "PW_FUZZ_CLOCK_SECONDS", 30.0);
}

// Ends the program when the input in hand runs past its ceiling by the
// clock: a reader that waits would never return to be judged.
class watchdog {
public:
    watchdog() : thread_([this] { watch(); }) {}
    ~watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // What the watchdog says when `file` is still running at `ceiling`.
    void begin(std::string message, std::chrono::duration<double> ceiling)
    {
        {
            std::lock_guard lock(mutex_);
            message_ = std::move(message);
            deadline_ = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(ceiling);
            running_ = true;
        }
        changed_.notify_all();
    }
    void end()
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }

private:
    void watch()
    {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (!running_) {
                changed_.wait(lock);
                continue;
            }
            if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && running_ &&
                std::chrono::steady_clock::now() >= deadline_) {
                std::fprintf(stderr, "%s\n", message_.c_str());
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string message_;
    std::chrono::steady_clock::time_point deadline_;
    bool running_ = false;
    bool stop_ = false;
    std::thread thread_;
};

std::vector<fs::path> files_in(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::map<std::string, fuzz::target_function>& targets()
{
    static std::map<std::string, fuzz::target_function> table;
    return table;
}

}

bool fuzz::add_replay_target(const char* name, target_function read)
{
    targets()[name] = read;
    return true;
}

int main(int argc, char** argv)
{
    const auto target = argc > 2 ? targets().find(argv[1]) : targets().end();
    if (target == targets().end()) {
        std::fprintf(stderr, "usage: fuzz_replay TARGET CORPUS [PATH...]; targets:");
        for (const auto& [name, read] : targets())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // Absolute: a target may change the working folder (enter_scratch_folder).
    const fs::path corpus = fs::absolute(argv[2]);
    std::vector<fs::path> files = fs::is_directory(corpus) ? files_in(corpus) : std::vector<fs::path>();
    if (files.empty()) {
        std::fprintf(stderr, "%s: the corpus folder %s is missing or empty\n", argv[1], argv[2]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const fs::path arg = fs::absolute(argv[i]);
        if (fs::is_directory(arg)) {
            const std::vector<fs::path> more = files_in(arg);
            files.insert(files.end(), more.begin(), more.end());
        } else if (fs::is_regular_file(arg)) {
            files.push_back(arg);
        }
    }
    int status = 0;
    watchdog watch;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto ceiling = clock_ceiling(bytes.size());
        char waited[4096];
        std::snprintf(waited, sizeof waited, "%s: %s (%zu bytes) still ran after %.1f s by the clock, the ceiling",
                      argv[1], file.c_str(), bytes.size(), ceiling.count());
        watch.begin(waited, ceiling);
        const auto started = std::chrono::steady_clock::now();
        const auto start = processor_time();
        target->second(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        const std::chrono::duration<double> took = processor_time() - start;
        const std::chrono::duration<double> clock = std::chrono::steady_clock::now() - started;
        watch.end();
        if (took > time_allowed(bytes.size())) {
            std::fprintf(stderr, "%s: %s (%zu bytes) took %.2f s of processor time, more than the %.0f s allowed\n", argv[1],
                         file.c_str(), bytes.size(), took.count(), time_allowed(bytes.size()).count());
            status = 1;
        }
        if (clock >= ceiling) {
            std::fprintf(stderr, "%s\n", waited);
            status = 1;
        }
    }
    std::printf("%zu inputs replayed through %s\n", files.size(), argv[1]);
    return status;
}
