/*
 * Writes a text crash report when the process receives a fatal signal. install_crash_handler works
 * out every path and message ahead of time into fixed buffers, warms the unwinder, sets an
 * alternate stack and registers on_fatal_signal. The handler lets only the first crashing thread
 * write. It creates the photos folder, opens both report files and writes the same report to each
 * with raw write() calls. It then prints the message to stderr and re-raises the signal with its
 * default action. fatal_error_message and show_fatal_error give the same text to code that can
 * still show a window.
 */
#include "platform/crashreport.h"

#include "platform/knownfolders.h"
#include "platform/messageboxes.h"

#include <wx/msgdlg.h>
#include <wx/string.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* report_name = "Partwright.dmp";
// One list serves both as the handler's blocked mask and as the signals it is installed for.
constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// A path of this length or longer is stored empty, and create_report then skips that report.
constexpr std::size_t path_room = 4096;
constexpr std::size_t message_room = path_room + 512;

// Everything the handler needs, prepared before any crash: the handler only
// makes async-signal-safe calls and touches no heap.
struct prepared_paths {
    char photos_dir[path_room];
    char photos_report[path_room];
    char desktop_report[path_room];
    char message_desktop[message_room];   // names the Desktop report
    char message_photos[message_room];    // names the photos report
};
prepared_paths prepared;
// Static, so capturing the backtrace needs neither heap nor much of the alternate stack; at most
// 128 frames are kept.
void* frames[128];
// Kernel thread id of the thread writing the report; 0 while no thread is crashing.
std::atomic<long> crashing_thread{0};

static_assert(std::atomic<long>::is_always_lock_free, "the crash handler needs a lock-free flag");

// Copies text into a fixed buffer; an empty buffer when it does not fit.
void store(char* dest, std::size_t room, const std::string& text)
{
    // Using >= keeps a byte for the terminating NUL: 4095 characters fit in 4096, while 4096 do
    // not.
    if (text.size() >= room) {
        dest[0] = '\0';
        return;
    }
    std::memcpy(dest, text.c_str(), text.size() + 1);
}

// ---- async-signal-safe helpers ----

void write_all(int fd, const char* data, std::size_t size)
{
    // write() may write only part of the data; the loop resumes after it, retries on EINTR and
    // silently stops on any other error.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void write_text(int fd, const char* text)
{
    write_all(fd, text, std::strlen(text));
}

void write_number(int fd, unsigned long value, unsigned base)
{
    // Digits fill the buffer from its end backwards: 255 in base 16 gives 'f', then 'f', written
    // as "ff". 32 bytes hold the 20 digits of the largest 64-bit value in base 10.
    char buf[32];
    char* p = buf + sizeof buf;
    do {
        *--p = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    write_all(fd, p, static_cast<std::size_t>(buf + sizeof buf - p));
}

void write_signed(int fd, long value)
{
    if (value < 0) {
        write_text(fd, "-");
        // The value is negated as unsigned, so LONG_MIN gives its magnitude without signed
        // overflow.
        write_number(fd, 0ul - static_cast<unsigned long>(value), 10);
    } else {
        write_number(fd, static_cast<unsigned long>(value), 10);
    }
}

const char* signal_name(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV, segmentation fault";
    case SIGBUS: return "SIGBUS, bus error";
    case SIGFPE: return "SIGFPE, arithmetic error";
    case SIGILL: return "SIGILL, illegal instruction";
    case SIGABRT: return "SIGABRT, abort";
    default: return "signal";
    }
}

// Creates every missing folder of path (a copy is cut at each '/').
void make_folders(const char* path)
{
    char buf[path_room];
    const std::size_t len = std::strlen(path);
    if (len == 0 || len >= sizeof buf)
        return;
    std::memcpy(buf, path, len + 1);
    // Starting at 1 keeps a leading '/' from making an empty path: "/a/b" creates "/a" and then
    // "/a/b". mkdir errors, such as an existing folder, are ignored.
    for (std::size_t i = 1; i <= len; ++i) {
        if (buf[i] == '/' || buf[i] == '\0') {
            const char saved = buf[i];
            buf[i] = '\0';
            ::mkdir(buf, 0777);
            buf[i] = saved;
        }
    }
}

void copy_file_into(int fd, const char* path)
{
    const int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        // The read is retried on EINTR; otherwise 0 (end of file) or an error ends the copy.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        write_all(fd, buf, static_cast<std::size_t>(n));
    }
    ::close(in);
}

void write_report(int fd, int sig, const siginfo_t* info, long tid, int frame_count, const char* message)
{
    if (fd < 0)
        return;
    write_text(fd, "Partwright crash report\nBuild: " __DATE__ " " __TIME__ "\n");
    write_text(fd, "Signal: ");
    write_signed(fd, sig);
    write_text(fd, " (");
    write_text(fd, signal_name(sig));
    write_text(fd, ")\n");
    if (info) {
        write_text(fd, "Code: ");
        write_signed(fd, info->si_code);
        write_text(fd, "\n");
        // A signal sent by a process, as abort() sends SIGABRT, has a code of zero or below and
        // gets no address line.
        if (info->si_code > 0) {
            // Raised by the kernel for a fault: the address is meaningful.
            write_text(fd, "Address: 0x");
            write_number(fd, reinterpret_cast<unsigned long>(info->si_addr), 16);
            write_text(fd, "\n");
        }
    }
    write_text(fd, "Process: ");
    write_signed(fd, static_cast<long>(::getpid()));
    write_text(fd, "\nThread: ");
    write_signed(fd, tid);
    // Written as seconds since the epoch, because formatting a calendar time is not
    // async-signal-safe.
    struct timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) == 0) {
        write_text(fd, "\nTime: ");
        write_signed(fd, static_cast<long>(now.tv_sec));
    }
    write_text(fd, "\n\n");
    write_text(fd, message);
    write_text(fd, "\n\nBacktrace:\n");
    // Writes the frames straight to the descriptor without allocating, unlike backtrace_symbols.
    backtrace_symbols_fd(frames, frame_count, fd);
    write_text(fd, "\nMemory map:\n");
    copy_file_into(fd, "/proc/self/maps");
}

int create_report(const char* path)
{
    if (path[0] == '\0')
        return -1;
    // O_TRUNC replaces a report left by an earlier crash; the mode is 0600.
    return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

void restore_default_and_raise(int sig)
{
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
    // The signal is blocked while the handler runs: it is delivered, with the
    // default action, as soon as the handler returns.
    ::raise(sig);
}

void on_fatal_signal(int sig, siginfo_t* info, void*)
{
    const long tid = ::syscall(SYS_gettid);
    long expected = 0;
    // The first thread to arrive stores its id. Any later arrival gets the owner's id in expected,
    // which tells a re-entered handler apart from a second thread.
    if (!crashing_thread.compare_exchange_strong(expected, tid)) {
        if (expected == tid) {
            // The handler itself failed: give up at once.
            restore_default_and_raise(sig);
            return;
        }
        // Another thread is writing the report and will end the process.
        for (;;)
            ::pause();
    }

    // The unwinder was already loaded by install_crash_handler, so this call does not allocate.
    const int frame_count = backtrace(frames, static_cast<int>(sizeof frames / sizeof frames[0]));

    // The photos folder first (created when missing; it becomes the current
    // directory), then the Desktop, which is never created.
    make_folders(prepared.photos_dir);
    if (prepared.photos_dir[0])
        (void)::chdir(prepared.photos_dir);
    const int photos_fd = create_report(prepared.photos_report);
    const int desktop_fd = create_report(prepared.desktop_report);
    // The message names the Desktop report unless only the photos report could be created. For
    // example, with no Desktop folder, desktop_fd is -1 and photos_fd is valid, so the message
    // names the photos report.
    const char* message = (desktop_fd < 0 && photos_fd >= 0) ? prepared.message_photos : prepared.message_desktop;

    // write_report returns at once for a descriptor of -1, so a missing report costs nothing.
    write_report(photos_fd, sig, info, tid, frame_count, message);
    write_report(desktop_fd, sig, info, tid, frame_count, message);
    if (photos_fd >= 0)
        ::close(photos_fd);
    if (desktop_fd >= 0)
        ::close(desktop_fd);

    write_text(STDERR_FILENO, message);
    write_text(STDERR_FILENO, "\n");

    restore_default_and_raise(sig);
}

bool install_alternate_stack()
{
    long min = ::sysconf(_SC_MINSIGSTKSZ);
    // Four times the system minimum, but never under 128 KiB: a minimum of 2048 gives 8192, so 128
    // KiB is used.
    const std::size_t size = std::max<std::size_t>(128 * 1024, min > 0 ? static_cast<std::size_t>(min) * 4 : 0);
    stack_t current {};
    // An enabled stack that is already large enough, perhaps set by a library, is kept rather than
    // replaced.
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= size)
        return true;
    // Mapped rather than static: whoever replaces the stack later may unmap
    // the old one.
    void* mem = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED)
        return false;
    stack_t ss {};
    ss.ss_sp = mem;
    ss.ss_size = size;
    ss.ss_flags = 0;
    if (::sigaltstack(&ss, nullptr) != 0) {
        ::munmap(mem, size);
        return false;
    }
    return true;
}

}

std::string fatal_error_message(const std::string& report_path)
{
    return "Partwright has encountered a fatal error and can not continue. Error information was saved to " +
           report_path + " file. Please send this file to " + support_address + ".";
}

void show_fatal_error(const std::string& report_path)
{
    const std::string text = fatal_error_message(report_path);
    wxString message = wxString::FromUTF8(text);
    // FromUTF8 gives an empty string for invalid UTF-8; reading the bytes as Latin-1 still shows a
    // path that is not UTF-8.
    if (message.empty())
        message = wxString(text.c_str(), wxConvISO8859_1);
    platform::message_box(message, "Partwright", wxOK | wxICON_ERROR, platform::seller_window());
}

crash_report_paths current_crash_report_paths()
{
    return {join_path(photos_folder(), report_name), join_path(desktop_folder(), report_name)};
}

bool install_crash_handler()
{
    const crash_report_paths paths = current_crash_report_paths();
    // Everything the handler reads is filled in before the handler is installed; a later call
    // overwrites these buffers with the current environment's paths.
    store(prepared.photos_dir, sizeof prepared.photos_dir, photos_folder());
    store(prepared.photos_report, sizeof prepared.photos_report, paths.photos_report);
    store(prepared.desktop_report, sizeof prepared.desktop_report, paths.desktop_report);
    store(prepared.message_desktop, sizeof prepared.message_desktop, fatal_error_message(paths.desktop_report));
    store(prepared.message_photos, sizeof prepared.message_photos, fatal_error_message(paths.photos_report));

    // The first backtrace() loads the unwinder, which allocates: do it now
    // rather than inside the handler.
    void* warm[2];
    (void)backtrace(warm, 2);

    bool ok = install_alternate_stack();
    struct sigaction sa {};
    sa.sa_sigaction = on_fatal_signal;
    // SA_ONSTACK runs the handler on the alternate stack, so a crash from stack exhaustion can
    // still be reported.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    // Each of the five signals is blocked while the handler runs.
    for (int sig : fatal_signals)
        sigaddset(&sa.sa_mask, sig);
    for (int sig : fatal_signals) {
        // One failed signal makes the result false, but the rest are still installed.
        if (::sigaction(sig, &sa, nullptr) != 0)
            ok = false;
    }
    return ok;
}

bool debugger_attached()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        // TracerPid holds the tracer's process id, 0 when none. A missing line or an unreadable
        // file gives false.
        if (line.compare(0, 10, "TracerPid:") == 0)
            return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
    }
    return false;
}

}
