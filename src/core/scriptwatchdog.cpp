#include "core/scriptwatchdog.h"

#include "platform/guarded.h"

#include <duktape.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include <dlfcn.h>
#include <link.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace script_watchdog {
namespace {

using namespace std::chrono_literals;

constexpr auto look_interval = 50ms;
// Period of the CPU-time timer of an overdue run.
constexpr long overdue_timer_ns = 1000000;

// The engine library's executable segments, found once before the handler is
// installed and only read afterwards.
struct code_range {
    std::uintptr_t lo = 0;
    std::uintptr_t hi = 0;
};
code_range engine_code[8];
int engine_code_count = 0;

// The calling thread's current run; read by the signal handler on this thread.
thread_local run* current_run __attribute__((tls_model("initial-exec"))) = nullptr;

std::int64_t monotonic_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::uintptr_t interrupted_pc(void* context) {
    auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;  // unknown machine: never stop inside the engine
#endif
}

bool in_engine_code(std::uintptr_t pc) {
    for (int i = 0; i < engine_code_count; ++i)
        if (pc >= engine_code[i].lo && pc < engine_code[i].hi) return true;
    return false;
}

void on_stop_signal(int, siginfo_t*, void* context) {
    int saved_errno = errno;
    run* r = current_run;
    if (r && monotonic_ns() >= r->deadline_ns) {
        if (in_engine_code(interrupted_pc(context))) {
            current_run = nullptr;
            r->stopped = timed_out;
            siglongjmp(r->jump, 1);
        }
        r->overdue = 1;  // the engine's next allocation stops the run
    }
    errno = saved_errno;
}

// Finds the shared object that holds the engine's code. The main program (empty
// name) never counts: its segments hold this program's own code as well.
int find_engine_object(dl_phdr_info* info, size_t, void* data) {
    auto probe = reinterpret_cast<std::uintptr_t>(data);
    if (!info->dlpi_name || !info->dlpi_name[0]) return 0;
    bool by_name = std::strstr(info->dlpi_name, "libduktape") != nullptr;
    bool by_address = false;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
        std::uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
        if (probe >= lo && probe < lo + ph.p_memsz) by_address = true;
    }
    if (!by_name && !by_address) return 0;
    for (int i = 0; i < info->dlpi_phnum && engine_code_count < 8; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
        std::uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
        engine_code[engine_code_count++] = {lo, lo + ph.p_memsz};
    }
    return 1;
}

void install_handler() {
    static std::once_flag once;
    std::call_once(once, [] {
        void* probe = dlsym(RTLD_DEFAULT, "duk_create_heap");
        if (!probe) probe = reinterpret_cast<void*>(&duk_create_heap);
        dl_iterate_phdr(find_engine_object, probe);
        struct sigaction sa {};
        sa.sa_sigaction = on_stop_signal;
        sa.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&sa.sa_mask);
        sigaction(stop_signal(), &sa, nullptr);
    });
}

// A signal sent from another thread is mostly taken when the target comes
// back from a system call, that is inside the C library, not the engine; a
// loop that makes many system calls (the Date functions look at the time zone
// file each time) dodged it for seconds in measurements. A timer on the run's
// own CPU time fires from the timer tick of the processor the thread runs on
// and interrupts it wherever it is, so it finds the engine's code in a few
// milliseconds.
void start_overdue_timer(run& r) {
    clockid_t clock;
    if (pthread_getcpuclockid(r.thread, &clock) != 0) return;
    sigevent ev{};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = stop_signal();
    ev._sigev_un._tid = r.tid;
    if (timer_create(clock, &ev, &r.timer) != 0) return;
    r.has_timer = true;
    itimerspec period{};
    period.it_value.tv_nsec = overdue_timer_ns;
    period.it_interval.tv_nsec = overdue_timer_ns;
    timer_settime(r.timer, 0, &period, nullptr);
}

// The calling thread's kernel id, found once per thread; the first call also
// makes sure the thread accepts the stop signal (a thread that blocked every
// signal could not be stopped otherwise).
pid_t current_tid() {
    thread_local pid_t tid = [] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, stop_signal());
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return static_cast<pid_t>(syscall(SYS_gettid));
    }();
    return tid;
}

struct watched {
    int engines = 0;
    unsigned generation = 0;  // a thread runs while this is its start value
    std::thread thread;
    run* head = nullptr;      // the runs under way, with their timers
};

struct watchdog {
    guarded<watched> now;
    std::condition_variable wake;  // the generation changed
};

// Never destroyed: engines may outlive the static objects of this file.
watchdog& the_watchdog() {
    static watchdog* w = new watchdog;
    return *w;
}

void look(unsigned generation) {
    watchdog& w = the_watchdog();
    auto watching = w.now.locked();
    while (watching->generation == generation) {
        if (watching.wait_for(w.wake, look_interval,
                              [generation](const watched& now) { return now.generation != generation; }))
            break;
        std::int64_t now = monotonic_ns();
        for (run* r = watching->head; r; r = r->next) {
            if (now < r->deadline_ns) continue;
            if (!r->has_timer) start_overdue_timer(*r);
            pthread_kill(r->thread, stop_signal());
        }
    }
}

}  // namespace

int stop_signal() { return SIGVTALRM; }

bool can_stop_runs() {
    install_handler();
    return engine_code_count > 0;
}

void attach() {
    install_handler();
    ++the_watchdog().now.locked()->engines;
}

void detach() {
    watchdog& w = the_watchdog();
    std::thread ending;
    {
        auto watching = w.now.locked();
        if (--watching->engines == 0 && watching->thread.joinable()) {
            ++watching->generation;
            ending = std::move(watching->thread);
        }
    }
    if (ending.joinable()) {
        w.wake.notify_all();
        ending.join();
    }
}

void enter(run& r, std::chrono::milliseconds limit) {
    r.thread = pthread_self();
    r.tid = current_tid();
    r.has_timer = false;
    r.deadline_ns = monotonic_ns() + std::chrono::nanoseconds(limit).count();
    r.stopped = not_stopped;
    r.overdue = 0;
    r.failure[0] = '\0';
    watchdog& w = the_watchdog();
    {
        auto watching = w.now.locked();
        r.prev = nullptr;
        r.next = watching->head;
        if (watching->head) watching->head->prev = &r;
        watching->head = &r;
        if (!watching->thread.joinable()) watching->thread = std::thread(look, watching->generation);
    }
    current_run = &r;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void leave(run& r) {
    current_run = nullptr;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    watchdog& w = the_watchdog();
    {
        auto watching = w.now.locked();
        if (r.prev) r.prev->next = r.next;
        else watching->head = r.next;
        if (r.next) r.next->prev = r.prev;
        r.prev = r.next = nullptr;
        if (r.has_timer) {
            timer_delete(r.timer);
            r.has_timer = false;
        }
    }
    if (r.stopped == timed_out) {
        // The jump left the handler without returning, so the signal is still
        // blocked on this thread.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, stop_signal());
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

void checkpoint() {
    run* r = current_run;
    if (r && r->overdue) {
        current_run = nullptr;
        r->stopped = timed_out;
        siglongjmp(r->jump, 1);
    }
}

void fail_current(const char* message) {
    run* r = current_run;
    if (!r) std::abort();
    current_run = nullptr;
    std::size_t n = 0;
    if (message)
        for (; message[n] && n + 1 < sizeof r->failure; ++n) r->failure[n] = message[n];
    r->failure[n] = '\0';
    r->stopped = failed;
    siglongjmp(r->jump, 1);
}

}  // namespace script_watchdog
