#pragma once
// Numbers written the German way (decimal comma) for the life of the object,
// for tests that show a reader keeps to the C locale. The locale is
// generated into a temporary folder when the system lacks it; active() is
// false when it could not be had.
#include "support/environment.h"
#include "support/tempsettings.h"

#include <clocale>
#include <cstdlib>
#include <locale>
#include <memory>
#include <optional>
#include <string>

namespace testing_support {

class german_numbers {
public:
    // The locale is the process's, as the environment is: changed only
    // while no other thread of the program runs.
    german_numbers()
    {
        wait_until_no_thread_reads_the_environment();
        if (try_set())
            return;
        folder_ = std::make_unique<temp_home>();
        const std::string command = "localedef -i de_DE -f UTF-8 '" + folder_->path() + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            locpath_.emplace("LOCPATH", folder_->path());
            try_set();
        }
    }
    ~german_numbers()
    {
        wait_until_no_thread_reads_the_environment();
        std::setlocale(LC_NUMERIC, "C");
        std::locale::global(std::locale::classic());
        locpath_.reset();
    }
    german_numbers(const german_numbers&) = delete;
    german_numbers& operator=(const german_numbers&) = delete;
    bool active() const { return active_; }

private:
    bool try_set()
    {
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            return false;
        try {
            std::locale::global(std::locale("de_DE.UTF-8"));
        } catch (const std::exception&) {
            std::setlocale(LC_NUMERIC, "C");
            return false;
        }
        active_ = *std::localeconv()->decimal_point == ',';
        return active_;
    }
    std::unique_ptr<temp_home> folder_;
    std::optional<scoped_environment> locpath_;
    bool active_ = false;
};

}
