// One running program per settings folder: the lock, the hand-over to the
// first process, and the lock going with a process that ends.
#include "platform/singleinstance.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

using platform::single_instance;

TEST(SingleInstance, ASecondStartOfTheFolderAsksTheFirstToComeToTheFront)
{
    testing_support::temp_home home;
    const std::string folder = home.config_dir() + "/Partwright";
    single_instance first(folder);
    ASSERT_TRUE(first.first());
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::atomic<int> raised{0};
    ASSERT_TRUE(first.listen([&] { ++raised; }));
    {
        single_instance second(folder);
        EXPECT_FALSE(second.first());
        EXPECT_FALSE(second.listen([] {}));
        EXPECT_TRUE(second.ask_first_to_raise());
        EXPECT_EQ(raised.load(), 1);
        EXPECT_TRUE(second.ask_first_to_raise());
        EXPECT_EQ(raised.load(), 2);
    }
    // Another settings folder is another program.
    single_instance elsewhere(home.path() + "/other");
    EXPECT_TRUE(elsewhere.first());
    EXPECT_FALSE(elsewhere.ask_first_to_raise(200));
    EXPECT_EQ(raised.load(), 2);
}

// Something that is not a request gets no raise; the first process goes on
// answering.
TEST(SingleInstance, OnlyTheRequestRaises)
{
    testing_support::temp_home home;
    const std::string folder = home.config_dir() + "/Partwright";
    single_instance first(folder);
    std::atomic<int> raised{0};
    ASSERT_TRUE(first.listen([&] { ++raised; }));
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = folder + "/instance.sock";
        ASSERT_LT(path.size(), sizeof addr.sun_path);
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        const char junk[] = "GET / HTTP/1.0\r\n\r\n";
        ASSERT_GT(::write(fd, junk, sizeof junk - 1), 0);
        char answer[8];
        EXPECT_LE(::read(fd, answer, sizeof answer), 0);   // closed without an answer
        ::close(fd);
    }
    single_instance second(folder);
    EXPECT_TRUE(second.ask_first_to_raise());
    EXPECT_EQ(raised.load(), 1);
}

// The lock belongs to the process: when the first one ends, however it ends,
// the next start is the first again, and a socket it left behind is replaced.
TEST(SingleInstance, TheLockGoesWithTheProcess)
{
    testing_support::temp_home home;
    const std::string folder = home.config_dir() + "/Partwright";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        single_instance held(folder);
        held.listen([] {});
        const char c = held.first() ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        std::_Exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(c, 'y');
    {
        single_instance later(folder);
        EXPECT_FALSE(later.first());
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    single_instance after(folder);
    EXPECT_TRUE(after.first());
    std::atomic<int> raised{0};
    ASSERT_TRUE(after.listen([&] { ++raised; }));
    single_instance next(folder);
    EXPECT_TRUE(next.ask_first_to_raise());
    EXPECT_EQ(raised.load(), 1);
}
