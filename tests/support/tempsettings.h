#pragma once
// Points HOME and the XDG folders at a fresh temporary folder for the life of
// the object, so tests never touch the user's settings, pictures or desktop.
#include "support/environment.h"

#include <list>
#include <string>

namespace testing_support {

class temp_home {
public:
    temp_home();
    ~temp_home();
    temp_home(const temp_home&) = delete;
    temp_home& operator=(const temp_home&) = delete;

    const std::string& path() const { return root_; }
    std::string config_dir() const { return root_ + "/config"; }   // XDG_CONFIG_HOME
    std::string data_dir() const { return root_ + "/data"; }       // XDG_DATA_HOME

private:
    std::string root_;
    std::string old_cwd_;
    std::list<scoped_environment> environment_;
};

// Reads a whole file; empty when missing.
std::string read_file(const std::string& path);
// Writes a whole file, creating folders as needed.
void write_file(const std::string& path, const std::string& content);

}
