/*
 * Tests the settings store, which keeps keys and values in memory and in a registry-export text
 * file under the home's config folder. The tests cover the file's exact text and private modes,
 * reading CRLF files, names matched regardless of case, subkeys, deletion and export. They also
 * check that a failed write throws and leaves both file and memory unchanged, and that a batch
 * rewrites the file once at its commit. Unreadable or crafted files must be refused or read in
 * time, and key paths have a depth and length limit. Each test makes its own temp_home, so
 * settings_file_path points into a fresh folder.
 */
#include "platform/settingsstore.h"
#include "support/craftedinput.h"
#include "support/filemode.h"
#include "support/loopback.h"
#include "support/tempsettings.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace platform;
using testing_support::read_file;
using testing_support::temp_home;
using testing_support::write_file;

namespace {

// Counts the settings file's replacements (renames onto its name) in its folder.
class settings_renames {
public:
    settings_renames()
    {
        const std::string path = settings_file_path();
        folder_ = path.substr(0, path.rfind('/'));
        name_ = path.substr(path.rfind('/') + 1);
        // Non-blocking, so count's read returns at once once no events are queued instead of
        // waiting.
        fd_ = ::inotify_init1(IN_NONBLOCK);
        // The temporary file's move away is watched as well: without it the
        // system would merge the identical moves onto the file into one event.
        EXPECT_GE(::inotify_add_watch(fd_, folder_.c_str(), IN_MOVED_FROM | IN_MOVED_TO), 0);
    }
    ~settings_renames() { ::close(fd_); }
    // Drains every queued event and adds the moves onto the settings file's name to a total kept
    // across calls. Counts are therefore cumulative: a second call with nothing new returns the
    // same number.
    int count()
    {
        // Aligned because each event in the buffer is read in place through an inotify_event
        // pointer.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            // With IN_NONBLOCK an empty queue makes read fail rather than block, which ends the
            // drain.
            if (n <= 0)
                return count_;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((e->mask & IN_MOVED_TO) && e->len > 0 && name_ == e->name)
                    ++count_;
                // Each event is its fixed header followed by e->len bytes of name, so the next one
                // starts after both.
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    }

private:
    std::string folder_, name_;
    int fd_ = -1;
    // Running total of renames onto the file, grown by every count call.
    int count_ = 0;
};

}

// Only History\1700000000 is set, yet its parent History gets its own empty section in the file.
TEST(SettingsStore, WritesRegistryExportTextWithPrivateModes)
{
    temp_home home;
    reg_set("", "Name", reg_value::of_text("Dana \"D\" \\ O'Neil"));
    // 219 is written as eight lowercase hex digits: dword:000000db.
    reg_set("", "Show", reg_value::of_dword(219));
    reg_set("History\\1700000000", "Title", reg_value::of_text("Fuel Tank"));
    std::string path = settings_file_path();
    EXPECT_EQ(path, home.config_dir() + "/Partwright/registry.reg");
    // Quotes and backslashes in text values are escaped as \" and \\, while the apostrophe stays
    // as is.
    EXPECT_EQ(read_file(path),
              "Windows Registry Editor Version 5.00\n"
              "\n[HKEY_CURRENT_USER\\Software\\Partwright]\n"
              "\"Name\"=\"Dana \\\"D\\\" \\\\ O'Neil\"\n"
              "\"Show\"=dword:000000db\n"
              "\n[HKEY_CURRENT_USER\\Software\\Partwright\\History]\n"
              "\n[HKEY_CURRENT_USER\\Software\\Partwright\\History\\1700000000]\n"
              "\"Title\"=\"Fuel Tank\"\n");
    // The file is 0600 and its folder 0700, so only the owner can read the settings.
    EXPECT_EQ(testing_support::mode_of(path), 0600u);
    EXPECT_EQ(testing_support::mode_of(home.config_dir() + "/Partwright"), 0700u);
}

TEST(SettingsStore, ReadsCrlfFilesAndMatchesNamesIgnoringCase)
{
    temp_home home;
    // CRLF line endings. A section for a different key root follows, and its values must not be
    // taken into the store.
    write_file(settings_file_path(),
               "Windows Registry Editor Version 5.00\r\n\r\n"
               "[HKEY_CURRENT_USER\\Software\\Partwright]\r\n"
               "\"eBay User\"=\"seller\"\r\n\"Year\"=dword:000007d5\r\n"
               "[HKEY_CURRENT_USER\\Software\\Other]\r\n\"Skip\"=\"me\"\r\n");
    auto v = reg_get("", "ebay user");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->text, "seller");
    EXPECT_EQ(reg_get("", "YEAR")->dword, 2005u);
    EXPECT_FALSE(reg_get("", "Skip"));
    reg_set("", "EBAY USER", reg_value::of_text("other"));
    // Two values, not three: "EBAY USER" matched "eBay User" and replaced it.
    EXPECT_EQ(reg_values("").size(), 2u);   // replaced, not added
}

TEST(SettingsStore, SubkeysDeleteAndExport)
{
    temp_home home;
    reg_set("Models\\a", "x", reg_value::of_text("1"));
    reg_set("Models\\b", "x", reg_value::of_text("2"));
    reg_set("Tags", "C1", reg_value::of_text("Used"));
    EXPECT_EQ(reg_subkeys("Models"), (std::vector<std::string>{"a", "b"}));
    // The root lists only its direct subkeys, so Models\a and Models\b do not appear here.
    EXPECT_EQ(reg_subkeys(""), (std::vector<std::string>{"Models", "Tags"}));
    EXPECT_TRUE(reg_key_exists("models\\A"));
    // Deleting a key removes its subkeys as well.
    reg_delete_key("Models");
    EXPECT_FALSE(reg_key_exists("Models\\a"));
    EXPECT_FALSE(reg_key_exists("Models"));
    EXPECT_TRUE(reg_key_exists("Tags"));
    reg_delete_value("Tags", "c1");
    EXPECT_TRUE(reg_values("Tags").empty());

    std::string out = home.path() + "/backup.reg";
    reg_export(out);
    // An export writes the same text as the settings file, with the same private mode.
    EXPECT_EQ(read_file(out), read_file(settings_file_path()));
    EXPECT_EQ(testing_support::mode_of(out), 0600u);
}

TEST(SettingsStore, FailedWriteThrowsAndKeepsTheOldFile)
{
    temp_home home;
    reg_set("", "Kept", reg_value::of_text("yes"));
    std::string before = read_file(settings_file_path());
    // The new file cannot be written in full: a file size limit below its
    // size (the limit holds for root too).
    struct rlimit old_limit {};
    // The size limit is set to 16 bytes, below the rewritten file's size, so the write fails
    // partway. SIGXFSZ is ignored so the process is not killed and the write returns an error
    // instead.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    const auto old_signal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    try {
        reg_set("", "New Value", reg_value::of_text("no"));
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        // The message names the value whose write failed.
        EXPECT_STREQ(e.what(), "Failed to write registry key: New Value");
    }
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_signal);
    EXPECT_EQ(read_file(settings_file_path()), before);
    // The failed set is rolled back in memory as well.
    EXPECT_FALSE(reg_get("", "New Value"));   // memory matches the file
}

TEST(SettingsStore, ABatchRewritesTheFileOnceAndAFailedOneKeepsTheOldFile)
{
    temp_home home;
    reg_set("", "Kept", reg_value::of_text("yes"));
    // The watcher starts after the first write, so the count begins with the write of Alone.
    settings_renames renames;
    reg_set("", "Alone", reg_value::of_dword(1));
    EXPECT_EQ(renames.count(), 1);
    {
        reg_batch batch;
        for (int i = 0; i < 30; ++i)
            reg_set("", "Value " + std::to_string(i), reg_value::of_dword(std::uint32_t(i)));
        {
            reg_batch inner;   // joins the outer batch
            reg_set("History\\1700000000", "Item", reg_value::of_text("x"));
            inner.commit();
        }
        reg_delete_value("", "Kept");
        EXPECT_EQ(reg_get("", "Value 29")->dword, 29u);   // read back before the file has it
        // Thirty sets, the inner commit and a delete have not touched the file yet: still the one
        // rename.
        EXPECT_EQ(renames.count(), 1);
        batch.commit();
        // The outer commit rewrites the file once with everything the batch changed.
        EXPECT_EQ(renames.count(), 2);
    }
    // Leaving the committed batch's scope writes nothing more.
    EXPECT_EQ(renames.count(), 2);
    const std::string text = read_file(settings_file_path());
    EXPECT_NE(text.find("\"Value 29\"=dword:0000001d"), std::string::npos);
    EXPECT_NE(text.find("\"Item\"=\"x\""), std::string::npos);
    EXPECT_EQ(text.find("Kept"), std::string::npos);
    {
        // A batch with no writes rewrites nothing when it ends.
        reg_batch nothing;   // no write: no rewrite
    }
    EXPECT_EQ(renames.count(), 2);

    // A batch whose file cannot be written: the commit says so, the file and
    // the store stay as they were.
    const std::string written = read_file(settings_file_path());
    struct rlimit old_limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    const auto old_signal = std::signal(SIGXFSZ, SIG_IGN);
    {
        reg_batch batch;
        reg_set("", "First", reg_value::of_text("1"));
        reg_set("", "Second", reg_value::of_text("2"));
        struct rlimit small = old_limit;
        small.rlim_cur = 16;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        try {
            batch.commit();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            // The message names the last value set in the batch.
            EXPECT_STREQ(e.what(), "Failed to write registry key: Second");
        }
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
    }
    std::signal(SIGXFSZ, old_signal);
    // The failed commit leaves the file as it was. First is gone from memory, while Value 0 from
    // the earlier committed batch stays.
    EXPECT_EQ(read_file(settings_file_path()), written);
    EXPECT_FALSE(reg_get("", "First"));
    EXPECT_TRUE(reg_get("", "Value 0"));
}

TEST(SettingsStore, UnreadableFileIsKeptAsideAndReported)
{
    temp_home home;
    testing_support::notice_recorder notices;
    // No header line, so the file is not a registry export.
    write_file(settings_file_path(), "this is not a registry file\n\"x\"=\"y\"\n");
    // The first read loads the file, refuses it and yields no value.
    EXPECT_FALSE(reg_get("", "x"));
    ASSERT_EQ(notices.notices().size(), 1u);
    EXPECT_NE(notices.texts()[0].find("could not be read"), std::string::npos);
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(home.config_dir() + "/Partwright"))
        if (e.path().filename().string().find("registry.reg.unreadable-") == 0) {
            ++aside;
            EXPECT_EQ(read_file(e.path().string()), "this is not a registry file\n\"x\"=\"y\"\n");
        }
    EXPECT_EQ(aside, 1);
    // After the refusal the store starts empty and writes a new file.
    reg_set("", "x", reg_value::of_text("fresh"));
    EXPECT_EQ(reg_get("", "x")->text, "fresh");
}

// Files another program or a damaged disk may leave, built at the sizes a
// settings file has: each is read (or refused, moved aside with the notice)
// in time in proportion to its size, never crashing the program at start.
TEST(SettingsStore, CraftedFilesAreReadOrRefusedInTime)
{
    using testing_support::crafted;
    const std::string header = "Windows Registry Editor Version 5.00\n\n";
    const std::string root = "[HKEY_CURRENT_USER\\Software\\Partwright";
    // Shared by every row and size, so key and value names stay distinct within each built file.
    std::size_t counter = 0;
    const struct {
        const char* name;
        std::function<std::string(std::size_t)> file;
        bool readable;
    } rows[] = {
        {"one deep key path", [&](std::size_t n) { return crafted(header + root, "\\a", n - 2, "]\n"); }, false},
        {"a key path of backslashes", [&](std::size_t n) { return crafted(header + root, "\\", n - 2, "]\n"); },
         false},
        {"a line of backslashes", [&](std::size_t n) { return crafted(header, "\\", n); }, false},
        {"many keys",
         [&](std::size_t n) {
             std::string file = header;
             while (file.size() < n)
                 file += root + "\\k" + std::to_string(counter++) + "]\n";
             return file;
         },
         true},
        {"many values in one key",
         [&](std::size_t n) {
             std::string file = header + root + "]\n";
             while (file.size() < n)
                 file += "\"v" + std::to_string(counter++) + "\"=\"x\"\n";
             return file;
         },
         true},
        {"many keys of a few levels with values",
         [&](std::size_t n) {
             std::string file = header;
             while (file.size() < n) {
                 const std::string level = std::to_string(counter++);
                 file += root + "\\a" + level + "\\b\\c\\d]\n\"x\"=dword:00000001\n\"X\"=\"y\"\n";
             }
             return file;
         },
         true},
    };
    // Each row at each size gets a fresh home and recorder, so notices and files do not carry
    // over.
    for (const auto& r : rows)
        for (const std::size_t size : testing_support::crafted_sizes) {
            temp_home home;
            testing_support::notice_recorder notices;
            write_file(settings_file_path(), r.file(size));
            std::size_t values = 0;
            // Reading every value of the root and of each direct subkey must finish within the
            // time limit.
            const bool in_time = testing_support::finishes([&] {
                for (const std::string& key : reg_subkeys(""))
                    values += reg_values(key).size();
                values += reg_values("").size();
            });
            ASSERT_TRUE(in_time) << r.name << " at " << size << " bytes";
            // A notice appears exactly when the file is refused.
            EXPECT_EQ(notices.notices().empty(), r.readable) << r.name << " at " << size << " bytes";
            if (r.readable) {
                // A readable file must give more than one key or value per 128 bytes; a 64 KiB
                // file, for example, must give more than 512.
                EXPECT_GT(values + reg_subkeys("").size(), size / 128) << r.name << " at " << size << " bytes";
            }
        }
}

// Key paths deeper or longer than any the program writes: a file holding
// one is not read, and the program does not write one (the file could not
// be read back).
TEST(SettingsStore, KeyPathsHaveALimit)
{
    temp_home home;
    std::string deep = "a";
    // Fifteen more levels after the first make a path of 16 keys.
    for (int level = 1; level < 16; ++level)
        deep += "\\a";
    // Sixteen levels are accepted.
    reg_set(deep, "x", reg_value::of_dword(1));
    EXPECT_EQ(reg_subkeys(deep.substr(0, deep.size() - 2)), std::vector<std::string>{"a"});
    // A seventeenth level, or a single key name of 1025 characters, is refused with an exception.
    EXPECT_THROW(reg_set(deep + "\\a", "x", reg_value::of_dword(1)), std::runtime_error);
    EXPECT_THROW(reg_set(std::string(1025, 'k'), "x", reg_value::of_dword(1)), std::runtime_error);
    // The file as written reads back whole.
    const std::string text = reg_export_text();
    temp_home other;
    testing_support::notice_recorder notices;
    // The exported text becomes the settings file of a new home. It must read back with the
    // 16-level value and raise no notice.
    write_file(settings_file_path(), text);
    EXPECT_EQ(reg_get(deep, "x")->dword, 1u);
    EXPECT_TRUE(notices.notices().empty());
}
