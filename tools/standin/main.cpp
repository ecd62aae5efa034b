// The stand-in as a program: serves the demo back end on loopback until it is
// interrupted. Usage: standin [--port N] [--data DIR]
#include "standin/standin.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {
volatile std::sig_atomic_t stop_requested = 0;
void on_signal(int) { stop_requested = 1; }
}

int main(int argc, char** argv)
{
    int port = 0;
    std::string data = STANDIN_DATA_DIR;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--port") && i + 1 < argc)
            port = std::stoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--data") && i + 1 < argc)
            data = argv[++i];
        else {
            std::cerr << "usage: standin [--port N] [--data DIR]\n";
            return 2;
        }
    }
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    standin::server s(data);
    int p = s.start("127.0.0.1", port);
    std::cout << "Stand-in serving on " << s.base_url() << "\n";
    std::cout << "Demo catalogue: " << data << "\n";
    // An empty body still needs its length: the server refuses a POST without one.
    std::cout << "Network camera: curl -d '' " << s.base_url() << "/standin/camera/shoot announces a new picture\n";
    std::cout << "Modules:";
    for (const auto& m : s.modules())
        std::cout << ' ' << m;
    std::cout << "\nPORT=" << p << std::endl;
    while (!stop_requested)
        pause();
    s.stop();
    return 0;
}
