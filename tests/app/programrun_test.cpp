// Runs the built program against an in-process stand-in on the test display
// (ctest runs under xvfb-run) and judges how it ends.
#include "core/settings.h"
#include "ebay/categories.h"
#include "support/ebayreplies.h"
#include "support/loopback.h"
#include "support/tempsettings.h"
#include "support/waiting.h"
#include "support/webprocesses.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

bool have_xdotool()
{
    return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

// A server on 127.0.0.1 that accepts connections and never answers a byte.
class silent_server {
public:
    silent_server()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 50) == 1) {
                    const int c = ::accept(fd_, nullptr, nullptr);
                    std::lock_guard lock(mutex_);
                    if (c >= 0)
                        accepted_.push_back(c);
                }
            }
        });
    }
    ~silent_server()
    {
        stop_ = true;
        thread_.join();
        for (int c : accepted_)
            ::close(c);
        ::close(fd_);
    }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Waits until a connection came; false when none did within the time.
    bool wait_for_connection(int seconds)
    {
        const auto until = clock_type::now() + std::chrono::seconds(seconds);
        while (clock_type::now() < until) {
            {
                std::lock_guard lock(mutex_);
                if (!accepted_.empty())
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<int> accepted_;
    std::thread thread_;
};

// A visible window of the process, as the display server knows it.
struct shown_window {
    std::string id;
    std::string name;
    int width = 0;
};

std::vector<shown_window> visible_windows(pid_t pid)
{
    std::vector<shown_window> out;
    const std::string cmd = "for w in $(xdotool search --onlyvisible --pid " + std::to_string(pid) +
                            " 2>/dev/null); do echo \"$w\"; xdotool getwindowname \"$w\"; "
                            "xdotool getwindowgeometry --shell \"$w\" | sed -n 's/^WIDTH=//p'; done";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe)
        return out;
    std::string text;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe))
        text.append(buf, n);
    ::pclose(pipe);
    std::istringstream lines(text);
    shown_window w;
    std::string width;
    while (std::getline(lines, w.id) && std::getline(lines, w.name) && std::getline(lines, width)) {
        w.width = std::atoi(width.c_str());
        out.push_back(w);
    }
    return out;
}

// The small starting window is the only window narrower than this; the main
// window takes four fifths of the screen.
constexpr int small_window = 700;

struct program_run : ::testing::Test {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    pid_t pid = -1;

    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the whole program is judged in the plain build";
#endif
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
        write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
        set_ebay_user("demo_seller");
        set_ebay_access_token("demo-access-token");
        write_registry_dword("eBay Access Token Expires At", 2000000000);
        save_category_tree(testing_support::ebay_reply("rest/taxonomy-subtree-6028.json"));
    }

    void TearDown() override
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // The time from start until a visible window narrower than small_window
    // shows, or -1 when none did within the time. Asks the display only for
    // the visible windows while it waits, so that it sees one soon.
    double seconds_until_small_window(int seconds)
    {
        const auto begin = clock_type::now();
        const std::string search = "xdotool search --onlyvisible --pid " + std::to_string(pid) + " >/dev/null 2>&1";
        while (clock_type::now() - begin < std::chrono::seconds(seconds)) {
            if (std::system(search.c_str()) == 0) {
                const double seen = std::chrono::duration<double>(clock_type::now() - begin).count();
                for (const auto& w : visible_windows(pid))
                    if (w.width > 0 && w.width < small_window) {
                        starting_window_id = w.id;
                        starting_window_name = w.name;
                        return seen;
                    }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    std::string starting_window_id;
    std::string starting_window_name;

    void start()
    {
        pid = ::fork();
        if (pid == 0) {
            ::execl(PARTWRIGHT_EXE, PARTWRIGHT_EXE, static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        ASSERT_GT(pid, 0);
    }

    bool wait_for_request(const std::string& path, int seconds)
    {
        auto until = clock_type::now() + std::chrono::seconds(seconds);
        while (clock_type::now() < until) {
            if (!standin.server().received(path).empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The exit code, or -1 when the program is still running after the time.
    int wait_exit(int seconds, bool press_enter = false)
    {
        auto until = clock_type::now() + std::chrono::seconds(seconds);
        while (clock_type::now() < until) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (press_enter) {   // answers the program's message box in view
                std::string cmd = "w=$(xdotool search --onlyvisible --pid " + std::to_string(pid) +
                                  " 2>/dev/null | tail -1); [ -n \"$w\" ] && xdotool windowfocus --sync \"$w\" "
                                  "key Return 2>/dev/null";
                (void)!std::system(cmd.c_str());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return -1;
    }
};

}

// With the web engine warmed beside the main window (a web view waiting,
// its web process started), and none of its web processes left behind.
TEST_F(program_run, StartsIntoItsWindowAndEndsNormallyWhenClosed)
{
    start();
    ASSERT_TRUE(wait_for_request("/status", 60));
    std::set<pid_t> web;
    EXPECT_TRUE(testing_support::eventually([&] {
        web = testing_support::web_processes_of(pid);
        return !web.empty();
    })) << "no web process was started ahead";
    std::this_thread::sleep_for(std::chrono::seconds(2));   // a while in which it must not end: an absence has no condition
    EXPECT_EQ(wait_exit(0), -1) << "the program ended on its own";
    ::kill(pid, SIGTERM);   // closes the windows as the close box does
    EXPECT_EQ(wait_exit(30), 0);
    EXPECT_TRUE(testing_support::eventually([&] {
        for (pid_t p : web)
            if (testing_support::process_running(p))
                return false;
        return true;
    })) << "a web process outlived the program";
}

TEST_F(program_run, RefusedListerEndsWithMinusOne)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    standin.server().script("GET", "/status", {401, "no", "text/plain", {}, -1});
    start();
    ASSERT_TRUE(wait_for_request("/status", 60));
    EXPECT_EQ(wait_exit(60, true), 255);
}

TEST_F(program_run, SilentServerShowsTheStartingWindowAndCancelEndsTheStart)
{
    if (!have_xdotool())
        GTEST_SKIP() << "xdotool is not installed";
    silent_server silent;
    write_registry_string(wxString::FromUTF8(silent.base_url()), "Server URL");
    start();
    // Start-up waits for the server from here: the window shows within a
    // second (it is due half a second after the process started).
    ASSERT_TRUE(silent.wait_for_connection(60));
    const double shown = seconds_until_small_window(20);
    ASSERT_GE(shown, 0) << "no starting window";
    EXPECT_LT(shown, 1.0);
    EXPECT_EQ(starting_window_name, "Partwright");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // a while in which it must not end: an absence has no condition
    EXPECT_EQ(wait_exit(0), -1) << "the program ended on its own";

    // Cancel has the focus: Return presses it.
    const std::string cmd = "xdotool windowfocus --sync " + starting_window_id + " key Return 2>/dev/null";
    (void)!std::system(cmd.c_str());
    const auto pressed = clock_type::now();
    EXPECT_EQ(wait_exit(5), 255);
    EXPECT_LT(std::chrono::duration<double>(clock_type::now() - pressed).count(), 1.0);
}

TEST_F(program_run, SilentServerSigtermAndSigintEndTheStartAtOnce)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        silent_server silent;
        write_registry_string(wxString::FromUTF8(silent.base_url()), "Server URL");
        start();
        ASSERT_TRUE(silent.wait_for_connection(60));
        ASSERT_EQ(wait_exit(0), -1) << "the program ended on its own";
        const auto sent = clock_type::now();
        ::kill(pid, sig);
        EXPECT_EQ(wait_exit(5), 255);
        EXPECT_LT(std::chrono::duration<double>(clock_type::now() - sent).count(), 1.0);
    }
}

TEST_F(program_run, NormalStartShowsNoStartingWindow)
{
    if (!have_xdotool())
        GTEST_SKIP() << "xdotool is not installed";
    start();
    // Watch every window of the start until the main window is up.
    const auto until = clock_type::now() + std::chrono::seconds(60);
    bool main_shown = false;
    while (!main_shown && clock_type::now() < until) {
        for (const auto& w : visible_windows(pid)) {
            EXPECT_GE(w.width, small_window) << "a small window \"" << w.name << "\" showed";
            if (w.width >= small_window)
                main_shown = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    ASSERT_TRUE(main_shown);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(wait_exit(30), 0);
}

// A second start on the same settings folder hands over to the program that
// runs: it ends at once with 0 and asks the servers nothing (the demo's
// settings and stand-in stay the first one's); the first runs on. Judged in
// every build: the second process does little more than start the toolkit.
TEST(SecondInstance, HandsOverToTheRunningProgram)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
    write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
    set_ebay_user("demo_seller");
    set_ebay_access_token("demo-access-token");
    write_registry_dword("eBay Access Token Expires At", 2000000000);
    save_category_tree(testing_support::ebay_reply("rest/taxonomy-subtree-6028.json"));
    auto spawn = [] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl(PARTWRIGHT_EXE, PARTWRIGHT_EXE, static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        return pid;
    };
    auto exit_code = [](pid_t pid, int seconds) {
        int status = 0;
        if (!testing_support::eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                                         std::chrono::seconds(seconds)))
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    };
    const pid_t first = spawn();
    ASSERT_GT(first, 0);
    testing_support::eventually([&] { return !standin.server().received("/status").empty(); },
                                std::chrono::seconds(120));
    ASSERT_FALSE(standin.server().received("/status").empty()) << "the first start asked nothing";
    const size_t asked = standin.server().received().size();

    const pid_t second = spawn();
    ASSERT_GT(second, 0);
    const int code = exit_code(second, 60);
    if (code == -1) {
        ::kill(second, SIGKILL);
        ::waitpid(second, nullptr, 0);
    }
    EXPECT_EQ(code, 0);
    // The start-up's question came once: from the first program.
    EXPECT_EQ(standin.server().received("/status").size(), 1u);
    EXPECT_GE(standin.server().received().size(), asked);
    EXPECT_EQ(exit_code(first, 0), -1) << "the first program ended";
    ::kill(first, SIGTERM);
    if (exit_code(first, 30) == -1) {
        ::kill(first, SIGKILL);
        ::waitpid(first, nullptr, 0);
    }
}
