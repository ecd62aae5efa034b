#pragma once
// The time limit of script runs.
//
// The script engine (the system's duktape) is built without an interrupt hook
// (no DUK_USE_INTERRUPT_COUNTER, no DUK_USE_EXEC_TIMEOUT_CHECK), so nothing
// inside a running script gives control back to the program: `while(1){}`
// never allocates, never calls out and never looks at a flag. The limit is
// enforced from outside instead:
//  - a run registers itself (thread, deadline, jump buffer) before it enters
//    the engine and leaves the register when it is done;
//  - one watchdog thread, alive while any engine exists, looks at the register
//    every 50 ms and sends `stop_signal()` to each thread whose run is past its
//    deadline, again at each look, and gives the run a timer on its thread's
//    CPU time that sends the signal every millisecond until the run has ended
//    (see start_overdue_timer for why);
//  - the signal handler, on the thread inside the run, jumps back to the start
//    of the run (siglongjmp) only when the interrupted instruction lies in the
//    engine library's own code. Then no frame above the jump target holds a
//    lock of the C library, the allocator or this program, and the engine's
//    heap, which the jump leaves inconsistent, is thrown away whole by the
//    caller: its memory is freed block by block and never touched by the engine
//    again (see ScriptSite). Interrupted anywhere else (inside malloc, the C
//    library, the program's own code) the handler marks the run overdue and
//    returns; the engine's next call into the heap's allocator stops the run
//    there (`checkpoint`), which is as safe a place as the engine's own code,
//    unless a later signal finds the engine's code first. So a loop that spends its time in the C library (Date functions) stops
//    as promptly as `while(1){}`.
// A run in the normal case costs two uncontended mutex round trips and a clock
// read; no system call after the first run on a thread.
//
// Between sigsetjmp and the end of a run, the program's own frames hold no
// objects with destructors: the jump skips them.
#include <chrono>
#include <csetjmp>
#include <csignal>
#include <cstdint>

#include <pthread.h>
#include <sys/types.h>
#include <time.h>

namespace script_watchdog {

enum stop_reason : int {
    not_stopped = 0,
    timed_out = 1,   // the watchdog stopped the run at its deadline
    failed = 2,      // the engine reported a fatal error; `failure` holds its text
};

// One run inside the engine, living on the running thread's stack.
struct run {
    sigjmp_buf jump;
    std::int64_t deadline_ns = 0;
    pthread_t thread{};
    pid_t tid = 0;
    timer_t timer{};         // the overdue timer, while has_timer
    bool has_timer = false;
    run* prev = nullptr;
    run* next = nullptr;
    volatile std::sig_atomic_t stopped = not_stopped;
    volatile std::sig_atomic_t overdue = 0;  // past the deadline, waiting for a safe place to stop
    char failure[160] = {};
};

// Every engine attaches while it exists; the last one to detach stops and
// joins the watchdog thread.
void attach();
void detach();

// Registers `r` for the calling thread with the time limit. The caller then
// calls sigsetjmp(r.jump, 0) and runs the engine; a stop returns there with 1.
void enter(run& r, std::chrono::milliseconds limit);

// Ends the run, after a normal return as well as after a stop.
void leave(run& r);

// Called by the heap's allocator on entry, before it touches anything: stops
// the calling thread's run here when the run is overdue.
void checkpoint();

// The engine's fatal-error path: records the message and jumps to the calling
// thread's current run. A thread in no run ends the process (std::abort), as
// the engine itself would.
[[noreturn]] void fail_current(const char* message);

// The signal the watchdog sends: SIGVTALRM, a standard signal, so repeated
// sends while one is pending merge into one. (Real-time signals queue every
// send against the user's limit of pending signals; a run that kept one
// blocked could fill that limit and leave every other run unstoppable.)
int stop_signal();

// False when the engine's code could not be told apart from the rest of the
// process (the engine linked statically): the time limit then cannot stop a run.
bool can_stop_runs();

}  // namespace script_watchdog
