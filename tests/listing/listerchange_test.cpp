#include "core/serverrequest.h"
#include "listing/listerchange.h"

#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

// The lister signed in stays in force while another signs in (a running
// upload may report under it) and after giving up (the close may be called
// off); the close ends the program and the password held in memory with it.
TEST(ChangeLister, GivingUpClosesTheWindowAndKeepsTheListerMeanwhile)
{
    set_uploader_credentials("anna", "old");
    int closes = 0;
    uploader_credentials during;
    uploader_credentials at_close;
    EXPECT_FALSE(change_lister(
        [&] {
            during = get_uploader_credentials();
            set_uploader_credentials("ben", "wrong");   // a check that failed
            return false;
        },
        [&] {
            ++closes;
            at_close = get_uploader_credentials();
        }));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(during.user, "anna");
    EXPECT_EQ(during.password, "old");
    EXPECT_EQ(at_close.user, "anna");
    EXPECT_EQ(at_close.password, "old");
    set_uploader_credentials("", "");
}

TEST(ChangeLister, ASignInPutsTheNewListerInForceAndKeepsTheWindow)
{
    testing_support::temp_home home;
    set_uploader_credentials("anna", "old");
    int closes = 0;
    EXPECT_TRUE(change_lister(
        [] {
            set_uploader_credentials("ben", "new");
            return true;
        },
        [&] { ++closes; }));
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(get_uploader_credentials().user, "ben");
    EXPECT_EQ(get_uploader_credentials().password, "new");
    // Held in memory only: no file of the settings folders holds the password.
    namespace fs = std::filesystem;
    for (const auto& entry : fs::recursive_directory_iterator(home.path()))
        if (entry.is_regular_file()) {
            EXPECT_EQ(testing_support::read_file(entry.path().string()).find("new"), std::string::npos)
                << entry.path();
        }
    set_uploader_credentials("", "");
}

TEST(ChangeLister, ACheckThatCannotBeMadeKeepsTheListerFromBefore)
{
    set_uploader_credentials("anna", "old");
    int closes = 0;
    EXPECT_THROW(change_lister(
                     [] {
                         set_uploader_credentials("ben", "typed");   // the prompt's answer, not yet checked
                         throw std::runtime_error("HttpSendRequest(/ckuploader) failed: 7");
                         return true;
                     },
                     [&] { ++closes; }),
                 std::runtime_error);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(get_uploader_credentials().user, "anna");
    EXPECT_EQ(get_uploader_credentials().password, "old");
    set_uploader_credentials("", "");
}
