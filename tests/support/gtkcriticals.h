#pragma once
// Collects the GTK criticals (failed checks inside GTK, such as a widget given
// less room than it needs) printed while it exists. GTK prints them to the
// standard error, so that is caught in a temporary file meanwhile and written
// through to the real one afterwards. GUI thread; one at a time.
#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace testing_support {

class gtk_criticals {
public:
    gtk_criticals()
    {
        std::fflush(stderr);
        file = std::tmpfile();
        saved = dup(2);
        if (file && saved >= 0)
            dup2(fileno(file), 2);
    }
    ~gtk_criticals()
    {
        const std::string text = captured();
        if (saved >= 0) {
            dup2(saved, 2);
            close(saved);
        }
        if (file)
            std::fclose(file);
        std::fputs(text.c_str(), stderr);
    }
    gtk_criticals(const gtk_criticals&) = delete;
    gtk_criticals& operator=(const gtk_criticals&) = delete;

    bool watching() const { return file && saved >= 0; }

    // The lines of the criticals so far.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        std::istringstream in(captured());
        for (std::string line; std::getline(in, line);)
            if (line.find("-CRITICAL") != std::string::npos)
                out.push_back(line);
        return out;
    }

private:
    std::string captured() const
    {
        std::string text;
        if (!file)
            return text;
        std::fflush(stderr);
        const int fd = fileno(file);
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t n = pread(fd, buffer, sizeof buffer, at);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<size_t>(n));
            at += n;
        }
        return text;
    }

    std::FILE* file = nullptr;
    int saved = -1;
};

}
