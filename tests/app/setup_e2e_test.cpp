// The first start of the real program, end to end: an empty settings folder,
// the program under a virtual display, the stand-in as the maker's server and
// eBay, and this test as the user's browser.
#include "core/listingtemplates.h"
#include "core/settings.h"
#include "platform/localserver.h"
#include "support/loopback.h"
#include "support/rawclient.h"
#include "support/tempsettings.h"
#include "support/waiting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

using namespace std::chrono_literals;
using testing_support::parse_raw_reply;
using testing_support::raw_get;
using testing_support::raw_reply;

namespace {

const char* const xvfb_run = "/usr/bin/xvfb-run";

bool executable(const std::string& path)
{
    return ::access(path.c_str(), X_OK) == 0;
}

// The program under xvfb-run, with its output in a log file.
class setup_program {
public:
    setup_program(const std::string& log, const std::map<std::string, std::string>& env_changes)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!env_changes.count(entry.substr(0, entry.find('='))))
                env.push_back(entry);
        }
        for (const auto& [name, value] : env_changes)
            env.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            FILE* out = std::fopen(log.c_str(), "w");
            if (out) {
                ::dup2(fileno(out), 1);
                ::dup2(fileno(out), 2);
            }
            const char* argv[] = {xvfb_run, "-a", PARTWRIGHT_EXE, nullptr};
            ::execve(xvfb_run, const_cast<char* const*>(argv), envp.data());
            ::_exit(127);
        }
    }

    ~setup_program()
    {
        if (pid_ > 0 && !exited_) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool running()
    {
        if (exited_)
            return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            status_ = status;
        }
        return !exited_;
    }

    // The program itself, a child of xvfb-run; 0 when not (yet) found.
    pid_t program_pid() const
    {
        DIR* proc = ::opendir("/proc");
        pid_t found = 0;
        while (dirent* d = proc ? ::readdir(proc) : nullptr) {
            const pid_t pid = std::atoi(d->d_name);
            if (pid <= 0)
                continue;
            std::ifstream stat("/proc/" + std::string(d->d_name) + "/stat");
            std::string line;
            std::getline(stat, line);
            const size_t close = line.rfind(')');
            if (close == std::string::npos || line.find("(partwright)") == std::string::npos)
                continue;
            int ppid = 0;
            char state = 0;
            std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid);
            if (ppid == pid_)
                found = pid;
        }
        if (proc)
            ::closedir(proc);
        return found;
    }

    // Waits for the end of xvfb-run; its exit status is the program's.
    int wait_exit()
    {
        testing_support::eventually([this] { return !running(); });
        if (!exited_)
            return -1000;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1000 - WTERMSIG(status_);
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};

}

TEST(SetupEndToEnd, FirstStartRunsSetupAndOpensTheMainWindow)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the whole program is judged in the plain build";
#endif
    if (!executable(xvfb_run))
        GTEST_SKIP() << "xvfb-run is not installed";
    if (!executable(PARTWRIGHT_EXE))
        GTEST_SKIP() << "the program is not built";
    {
        platform::local_server_options o;
        o.port = 6390;
        platform::local_server probe(o);
        if (!probe.bind())
            GTEST_SKIP() << "port 6390 is in use";
    }

    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
    write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
    write_registry_string("dev-id", "eBay Dev ID");
    write_registry_string("app-id", "eBay App ID");
    write_registry_string("cert-id", "eBay Cert ID");
    write_registry_string("Partwright-Test-RuName", "eBay RuName");

    // The "browser": a stand-in for xdg-open that notes the address it is given.
    const std::string opened = home.path() + "/opened.txt";
    testing_support::write_file(home.path() + "/bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
    ::chmod((home.path() + "/bin/xdg-open").c_str(), 0755);
    ::mkdir((home.path() + "/share").c_str(), 0700);
    ::mkdir((home.path() + "/xdg").c_str(), 0700);
    const char* path = std::getenv("PATH");
    setup_program program(home.path() + "/program.log",
                        {{"PATH", home.path() + "/bin:" + (path ? path : "/usr/bin:/bin")},
                         {"XDG_DATA_DIRS", home.path() + "/share"},
                         {"XDG_CONFIG_DIRS", home.path() + "/xdg"},
                         {"BROWSER", home.path() + "/bin/xdg-open"}});
    auto log = [&] { return testing_support::read_file(home.path() + "/program.log"); };

    // Setup opens eBay's consent page in the browser.
    std::string consent;
    ASSERT_TRUE(testing_support::eventually(
        [&] {
            consent = testing_support::read_file(opened);
            return !consent.empty() || !program.running();
        }));
    ASSERT_FALSE(consent.empty()) << log();
    consent = consent.substr(0, consent.find('\n'));
    ASSERT_EQ(consent.rfind(standin.base_url() + "/oauth2/authorize?", 0), 0u) << consent;

    // eBay's consent page sends the browser back to the program.
    const raw_reply redirect = parse_raw_reply(testing_support::raw_exchange(
        standin.port(), "GET " + consent.substr(standin.base_url().size()) +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    ASSERT_EQ(redirect.status, 302);
    const std::string location = redirect.header("Location");
    ASSERT_EQ(location.rfind("http://127.0.0.1:6390/?code=", 0), 0u) << location;

    const raw_reply profile = parse_raw_reply(raw_get(6390, location.substr(21)));
    ASSERT_THAT(profile.body, ::testing::HasSubstr("placeholder=\"Zip Code\"")) << log();
    const size_t b = profile.body.find("<base href=\"") + 12;
    const std::string base = profile.body.substr(b, profile.body.find('"', b) - b);
    EXPECT_EQ(parse_raw_reply(raw_get(6390, base + "logo.png")).header("Content-Type"), "image/png");
    const raw_reply picker =
        parse_raw_reply(raw_get(6390, base + "?name=Dana&number=555-0100&paypal=dana%40example.com&zip=97201"));
    EXPECT_THAT(picker.body, ::testing::HasSubstr("templates.png"));
    const raw_reply end = parse_raw_reply(raw_get(6390, base + "?x=20&y=210"));
    EXPECT_EQ(end.body, "Welcome to Partwright! The software will be opening shortly.");

    // Start-up goes on to the maker's server and the main window.
    ASSERT_TRUE(testing_support::eventually([&] { return !standin.server().received("/status").empty() || !program.running(); }))
        << log();
    ASSERT_FALSE(standin.server().received("/status").empty()) << log();
    std::this_thread::sleep_for(1500ms);   // a while in which start-up must not end: an absence has no condition
    ASSERT_TRUE(program.running()) << "start-up ended\n" << log();

    const nlohmann::json tokens =
        nlohmann::json::parse(standin.server().read_fixture("ebay/rest/oauth-token-code.json"));
    EXPECT_EQ(read_registry_string("eBay Access Token").utf8_string(), tokens["access_token"]);
    EXPECT_EQ(read_registry_string("eBay Refresh Token").utf8_string(), tokens["refresh_token"]);
    EXPECT_EQ(read_registry_string("eBay user"), "cedarflats_parts");
    EXPECT_EQ(read_registry_string("My Postal Code"), "97201");
    std::string program_folder = PARTWRIGHT_EXE;
    program_folder = program_folder.substr(0, program_folder.rfind('/'));
    EXPECT_EQ(read_registry_string("Template").utf8_string(),
              read_listing_template(program_folder + "/templates/black_carbon.html"));
    EXPECT_FALSE(read_registry_string("Template").empty());

    // The main loop runs: a polite request to end closes the main window and the program ends normally.
    pid_t pid = 0;
    ASSERT_TRUE(testing_support::eventually([&] { return (pid = program.program_pid()) != 0; }));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(program.wait_exit(), 0) << log();
}
