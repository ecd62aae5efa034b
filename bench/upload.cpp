// The picture transfers of one listing: 12 pictures of 5 MB, each of which
// the picture service answers only after a fixed delay D, then the draft
// (the listing step, answered at once). The floor is the service's own
// delay: with four transfers at a time, three waves of D (one at a time,
// twelve). The counter "ratio" (upload time / floor, the median of the
// iterations) is the figure to hold, at most 1.15, at D = 250 ms and at
// D = 1 s; everything the program does besides waiting for the service
// (reading and sending the pictures, the history record, the draft) counts
// in it. A small in-process HTTP server on 127.0.0.1 plays eBay's media
// service and the maker's server: it reads each request whole, waits D for
// pictures and answers. The settings live in a temporary folder. No
// display needed. PW_BENCH_PICTURES sets the number of pictures (12).
#include "core/settings.h"
#include "listing/listingupload.h"

#include "median.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::atomic<int> delay_ms{250};   // D, set by each benchmark
const int picture_count = 12;
const size_t picture_bytes = 5u << 20;

// One request per connection: head, body by Content-Length, answer, close.
void serve(int fd, std::atomic<int>& pictures)
{
    std::string data;
    char buf[1 << 16];
    size_t head_end;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return (void)::close(fd);
        data.append(buf, size_t(n));
    }
    size_t length = 0;
    for (const char* name : {"Content-Length:", "content-length:"})
        if (auto at = data.find(name); at != std::string::npos && at < head_end)
            length = std::strtoul(data.c_str() + at + 15, nullptr, 10);
    size_t got = data.size() - head_end - 4;
    while (got < length) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    std::string status = "200 OK", body = "1001", type = "text/plain";
    if (data.find("create_image_from_file") < head_end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        status = "201 Created";
        type = "application/json";
        body = "{\"imageUrl\":\"http://127.0.0.1/images/" + std::to_string(++pictures) + "-" + std::to_string(got) +
               ".jpg\"}";
    }
    std::string reply = "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::close(fd);
}

struct bench_server {
    fs::path folder;
    std::vector<std::string> files;
    int listener = -1;
    int port = 0;
    std::thread acceptor;
    std::atomic<int> pictures{0};

    bench_server()
    {
        char name[] = "/tmp/pw-bench-upload-XXXXXX";
        if (!::mkdtemp(name))
            throw std::runtime_error("no temporary folder");
        folder = name;
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        std::mt19937 random(7);
        std::string bytes(picture_bytes, '\0');
        for (int i = 0; i < picture_count; ++i) {
            for (auto& c : bytes)
                c = static_cast<char>(random());
            files.push_back((folder / ("p" + std::to_string(i) + ".jpg")).string());
            std::ofstream(files.back(), std::ios::binary) << bytes;
        }

        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 64) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("no port");
        port = ntohs(a.sin_port);
        acceptor = std::thread([this] {
            for (;;) {
                int fd = ::accept(listener, nullptr, nullptr);
                if (fd < 0)
                    return;
                std::thread(serve, fd, std::ref(pictures)).detach();
            }
        });

        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        write_registry_string(wxString::FromUTF8(base), "eBay URL");
        write_registry_string(wxString::FromUTF8(base), "Server URL");
        set_ebay_access_token("bench-token");
        write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
        write_registry_dword("Use Salvagedesk", 1);
    }

    ~bench_server()
    {
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        acceptor.join();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

bench_server& server()
{
    static bench_server s;
    return s;
}

void BM_UploadTwelvePictures(benchmark::State& state)
{
    bench_server& s = server();
    listing l;
    l.item.title = "Bench listing";
    l.item.category_id = "35583";
    l.item.domestic.options.resize(1);
    const int count = std::getenv("PW_BENCH_PICTURES") ? std::atoi(std::getenv("PW_BENCH_PICTURES")) : picture_count;
    for (int i = 0; i < count; ++i)
        l.item.picture_files.Add(wxString::FromUTF8(s.files[i]));
    upload_services services = upload_services::standard();
    services.print_tag = [](auto&&...) {};
    services.transfers = static_cast<unsigned>(state.range(0));
    delay_ms = static_cast<int>(state.range(1));
    const int waves = (count + int(services.transfers) - 1) / int(services.transfers);
    std::vector<double> seconds;
    for (auto _ : state) {
        listing_upload up(l, "", model{}, part{}, 0, 0, 0, get_upload_gui(), services);
        auto start = std::chrono::steady_clock::now();
        if (up.run() != 0 || up.result().item.pictures.size() != size_t(count))
            state.SkipWithError("the upload failed");
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.SetIterationTime(seconds.back());
    }
    const double typical = median(seconds);
    state.counters["ratio"] = typical / (waves * delay_ms.load() / 1000.0);
    state.counters["over_floor_ms"] = 1000 * typical - waves * delay_ms;
    state.counters["D_ms"] = delay_ms.load();
}

}

// {transfers at a time, D in milliseconds}
BENCHMARK(BM_UploadTwelvePictures)
    ->Args({4, 250})
    ->Args({4, 1000})
    ->Args({1, 250})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
