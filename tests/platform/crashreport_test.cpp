/*
 * Tests the crash handler: the fatal-error message text, the report paths taken from the known
 * folders under a temporary home, and what each fatal signal leaves behind. Each death test forks
 * a child that installs the handler and crashes in one of five ways; the parent checks that the
 * child died by the expected signal and printed the message, and that both reports hold a header,
 * the signal line, a backtrace with at least one frame address and the support text, and are
 * unreadable by others. A missing desktop folder stays missing, and the message then names the
 * photos report.
 */
#include "platform/crashreport.h"
#include "platform/knownfolders.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::temp_home;

namespace {

// A zero core-file limit keeps each crashing child from writing a core dump beside the reports.
void no_core_dumps()
{
    struct rlimit none {0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

// Volatile, so the compiler can't treat the bound as a constant and fold the recursion away; 2^30
// frames of 1 KiB each exceed any stack, so the stack overflows long before this depth is reached.
volatile int recursion_guard = 1 << 30;

// Noinline, plus the volatile frame read after the recursive call, keeps every level a real stack
// frame that uses up stack until it faults.
__attribute__((noinline)) int overflow_stack(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth < recursion_guard)
        return overflow_stack(depth + 1) + frame[0];
    return frame[0];
}

// Runs in the death-test child. Exit status 3 (no handler) or 0 (the crash did not kill) both fail
// the KilledBySignal check.
void crash_by(int how)
{
    no_core_dumps();
    if (!platform::install_crash_handler())
        std::_Exit(3);
    switch (how) {
    case 0:
        std::raise(SIGSEGV);
        break;
    case 1:
    {
        // Address 16 lies in the lowest page, which a Linux process normally leaves unmapped, so
        // the store faults; volatile keeps the store from being optimised out.
        volatile std::uintptr_t bad = 16;
        *reinterpret_cast<volatile int*>(bad) = 1;
        break;
    }
    case 2:
        overflow_stack(0);   // only the alternate stack lets the handler run
        break;
    case 3:
        // abort never returns, so this case needs no break.
        std::abort();
    case 4:
        std::raise(SIGBUS);
        break;
    }
    std::_Exit(0);
}

// A backtrace line ends with the frame's address in brackets: "...[0x4011d6]".
bool has_frame_address(const std::string& report)
{
    for (std::size_t at = report.find("[0x"); at != std::string::npos; at = report.find("[0x", at + 1)) {
        std::size_t end = at + 3;
        while (end < report.size() && std::isxdigit(static_cast<unsigned char>(report[end])))
            ++end;
        // Needs at least one hex digit and then a closing bracket: "[0x4011d6]" passes, while
        // "[0x]" and "[0x12 " do not.
        if (end > at + 3 && end < report.size() && report[end] == ']')
            return true;
    }
    return false;
}

}

TEST(CrashReport, MessageText)
{
    EXPECT_EQ(platform::fatal_error_message("/home/u/Desktop/Partwright.dmp"),
              std::string("Partwright has encountered a fatal error and can not continue. Error information was "
                          "saved to /home/u/Desktop/Partwright.dmp file. Please send this file to ") +
                  platform::support_address + ".");
}

TEST(CrashReport, PathsFollowTheKnownFolders)
{
    temp_home home;
    const auto paths = platform::current_crash_report_paths();
    EXPECT_EQ(paths.photos_report, home.path() + "/Pictures/Partwright Photos/Partwright.dmp");
    EXPECT_EQ(paths.desktop_report, home.path() + "/Desktop/Partwright.dmp");
}

TEST(CrashReportDeathTest, FatalSignalsLeaveReportsAndKill)
{
    // The fast style forks at the death statement, so the child sees the temporary home and the
    // paths computed here.
    GTEST_FLAG_SET(death_test_style, "fast");
    struct { int how; int signal; const char* what; } cases[] = {
        {0, SIGSEGV, "raised SIGSEGV"},
        {1, SIGSEGV, "bad write"},
        {2, SIGSEGV, "stack overflow"},
        {3, SIGABRT, "abort"},
        {4, SIGBUS, "raised SIGBUS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh home for each case, so reports left by the previous case can't satisfy these
        // checks.
        temp_home home;
        // With the desktop present both reports get written; the next test covers its absence.
        fs::create_directories(platform::desktop_folder());
        const auto paths = platform::current_crash_report_paths();
        EXPECT_EXIT(crash_by(c.how), testing::KilledBySignal(c.signal),
                    "Partwright has encountered a fatal error and can not continue\\. Error information was saved "
                    "to .*/Desktop/Partwright\\.dmp file\\.");
        for (const auto& path : {paths.photos_report, paths.desktop_report}) {
            const std::string report = read_file(path);
            ASSERT_FALSE(report.empty()) << path;
            EXPECT_NE(report.find("Partwright crash report"), std::string::npos);
            EXPECT_NE(report.find("Signal: " + std::to_string(c.signal) + " ("), std::string::npos);
            EXPECT_NE(report.find("Backtrace:\n"), std::string::npos);
            EXPECT_TRUE(has_frame_address(report)) << report.substr(0, 2000);
            EXPECT_NE(report.find("Please send this file to"), std::string::npos);
            // The report must not carry the others-read bit.
            EXPECT_EQ(fs::status(path).permissions() & fs::perms::others_read, fs::perms::none);
        }
    }
}

TEST(CrashReportDeathTest, MissingDesktopIsNotCreated)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    temp_home home;
    const auto paths = platform::current_crash_report_paths();
    // The message then names the report that was written.
    EXPECT_EXIT(crash_by(0), testing::KilledBySignal(SIGSEGV),
                "saved to .*/Pictures/Partwright Photos/Partwright\\.dmp file");
    EXPECT_FALSE(read_file(paths.photos_report).empty());
    // The handler writes only into folders that already exist and creates no desktop folder.
    EXPECT_FALSE(fs::exists(platform::desktop_folder()));
}

TEST(CrashReport, NoDebuggerUnderTest)
{
    // ctest runs the tests without a tracer.
    EXPECT_FALSE(platform::debugger_attached());
}
