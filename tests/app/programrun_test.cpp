// Runs the built program against an in-process stand-in on the test display
// (ctest runs under xvfb-run) and judges how it ends.
#include "core/settings.h"
#include "ebay/categories.h"
#include "support/ebayreplies.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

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

TEST_F(program_run, StartsIntoItsWindowAndEndsNormallyWhenClosed)
{
    start();
    ASSERT_TRUE(wait_for_request("/status", 60));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(wait_exit(0), -1) << "the program ended on its own";
    ::kill(pid, SIGTERM);   // closes the windows as the close box does
    EXPECT_EQ(wait_exit(30), 0);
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
