// scripts/deps.sh, which scripts/run and scripts/test source at every start:
// which packages it finds missing, and that it asks dpkg once for all of them.
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void write_tool(const std::string& path, const std::string& body)
{
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
}


}

// dpkg-query knows "have-a" and "have-b" as installed, "gone" as removed
// with its configuration kept, and nothing of "never"; apt-get and sudo only
// log what they were asked.
TEST(DepsScript, OneDpkgQueryForAllPackagesAndOnlyTheMissingInstalled)
{
    testing_support::temp_home home;
    const std::string bin = home.path() + "/bin";
    ASSERT_EQ(::mkdir(bin.c_str(), 0700), 0);
    const std::string log = home.path() + "/log";
    write_tool(bin + "/dpkg-query",
               "printf '%s\\n' \"dpkg-query $*\" >> '" + log + "'\n"
               "for p in \"$@\"; do case \"$p\" in\n"
               "  have-*) echo \"$p install ok installed\" ;;\n"
               "  gone) echo \"$p deinstall ok config-files\" ;;\n"
               "  -*) ;;\n"
               "  *) echo \"dpkg-query: no packages found matching $p\" >&2 ;;\n"
               "esac; done\n");
    write_tool(bin + "/apt-get", "echo \"apt-get $*\" >> '" + log + "'\n");
    write_tool(bin + "/sudo", "\"$@\"\n");
    const std::string script = std::string(PARTWRIGHT_TEST_DATA_DIR) + "/../../scripts/deps.sh";
    const std::string command = "PATH='" + bin + "':$PATH bash -c '. \"" + script +
                                "\"; PARTWRIGHT_PACKAGES=\"have-a gone never have-b\"; install_missing_packages' "
                                ">/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const std::string calls = testing_support::read_file(log);
    EXPECT_EQ(calls,
              "dpkg-query -W -f=${Package} ${Status}\\n have-a gone never have-b\n"
              "apt-get update -qq\n"
              "apt-get install -y -qq --no-install-recommends gone never\n");
}

// Everything installed: one question and nothing else.
TEST(DepsScript, NothingMissingInstallsNothing)
{
    testing_support::temp_home home;
    const std::string bin = home.path() + "/bin";
    ASSERT_EQ(::mkdir(bin.c_str(), 0700), 0);
    const std::string log = home.path() + "/log";
    write_tool(bin + "/dpkg-query", "echo dpkg-query >> '" + log +
                                        "'\nfor p in \"$@\"; do case \"$p\" in -*) ;; *) echo \"$p install ok "
                                        "installed\" ;; esac; done\n");
    write_tool(bin + "/apt-get", "echo apt-get >> '" + log + "'\n");
    write_tool(bin + "/sudo", "\"$@\"\n");
    const std::string script = std::string(PARTWRIGHT_TEST_DATA_DIR) + "/../../scripts/deps.sh";
    const std::string command = "PATH='" + bin + "':$PATH bash -c '. \"" + script +
                                "\"; install_missing_packages' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(testing_support::read_file(log), "dpkg-query\n");
}
