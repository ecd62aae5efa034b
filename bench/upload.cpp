// The picture transfers of one listing: 12 JPEGs of about 5 MB, each of which
// the picture service answers only after a fixed delay D, then the draft
// (the listing step, answered at once). The floor is the service's own
// delay: with four transfers at a time, three waves of D (one at a time,
// twelve). The counter "ratio" (upload time / floor, the median of the
// iterations) is the figure to hold, at most 1.15, at D = 250 ms and at
// D = 1 s; everything the program does besides waiting for the service
// (checking, reading and sending the pictures, the history record, the
// draft, the tag's picture) counts in it. A small in-process HTTP server on 127.0.0.1 plays eBay's media
// service and the maker's server: it reads each request whole, waits D for
// pictures and answers. The settings live in a temporary folder. No
// display needed. PW_BENCH_PICTURES sets the number of pictures (12).
//
// The seller's case (BM_UploadCameraPictures): twelve camera JPEGs of 24
// megapixels (about 22 MB each: noise in every channel, twice a typical
// camera's file), four of them stored sideways with an EXIF
// orientation, and a watermark in the settings: the upload prepares a copy
// of the first picture (watermarked) and of each sideways one (upright)
// before it sends it. Its floor is the larger of the service's waves of D
// and the preparation spread over the machine's cores (the processor time
// the same copies take made one after the other, divided by the cores); the
// counter "ratio" (upload time / that floor, the median) is the figure to
// hold, at most 1.2, when the seller lists after filling in the listing
// (below). The counter "longest_preparation_ms" is the slowest
// copy by itself: a path no spreading shortens (a sideways picture is
// decoded whole before its turned copy can be written), which the floor
// does not count; at D = 250 it is longer than the waves. The counter
// "all_prepared_ms" is when the last copy is ready when all are made at
// once, as the upload makes them. The counter "decode_ms" is one of the
// camera pictures decoded whole by itself, no copy made (the shortest of
// three): every copy waits for it, a turned one before its first upright
// line, a watermarked one for its last. It tells how far D can fall before
// the ratio must pass 1.2 while the floor is the waves: twelve transfers
// four at a time fit in 1.2 x 3D only three to a slot (four take 4D), so
// the five copies share the four slots, one slot sends two of them one
// after the other, and the first of those must be ready 1.2 x 3D - 2D
// after the start (400 ms at D = 250, less what sending takes).
//
// The third argument says when the seller presses List. 1: as a seller
// does, after filling in the listing: the photo list has had its upload
// copies made in the background once its pictures settled
// (pictures/copiesahead.h); the benchmark waits for them as that seller's
// typing would, and the counter "ahead_ms" is how long they took (the
// least time between the last picture and List for the upload to find
// them all made). 0: at the very moment the pictures arrive, before any
// copy is made ahead: the upload makes every copy itself, as above.
#include "core/settings.h"
#include "core/settingkeys.h"
#include "listing/listingupload.h"
#include "pictures/copiesahead.h"
#include "pictures/pictureops.h"
#include "platform/picturedecode.h"
#include "pictureengine/vipsimage.h"
#include "pictureengine/vipspicture.h"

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
#include <map>
#include <ctime>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::atomic<int> delay_ms{250};   // D, set by each benchmark
const int picture_count = 12;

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
        // A picture as a phone or camera sends it, checked before it goes
        // as any picture is: a JPEG of 1700 x 1300 noisy pixels (about 5 MB),
        // copied into each file.
        pictureengine::start_vips();
        const int width = 1700, height = 1300;
        const auto noise = [&](int seed) {
            return vips::VImage::gaussnoise(width, height,
                                            vips::VImage::option()->set("sigma", 60.0)->set("mean", 128.0)->set("seed", seed));
        };
        vips::VImage picture = noise(1).bandjoin(noise(2)).bandjoin(noise(3)).cast(VIPS_FORMAT_UCHAR);
        picture.set("interpretation", int(VIPS_INTERPRETATION_sRGB));
        const std::string first = (folder / "p0.jpg").string();
        picture.jpegsave(first.c_str(), vips::VImage::option()->set("Q", 95));
        for (int i = 0; i < picture_count; ++i) {
            files.push_back((folder / ("p" + std::to_string(i) + ".jpg")).string());
            if (i > 0)
                fs::copy_file(first, files.back(), fs::copy_options::overwrite_existing);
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

// One upload; its failure (a refused picture, a transfer that failed)
// ends the benchmark with why, never the program.
void run_upload(benchmark::State& state, listing_upload& up, size_t pictures)
{
    try {
        if (up.run() != 0 || up.result().item.pictures.size() != pictures)
            state.SkipWithError("the upload failed");
    } catch (const std::exception& e) {
        state.SkipWithError((std::string("the upload failed: ") + e.what()).c_str());
    }
}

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
        l.item.picture_files.push_back(wxString::FromUTF8(s.files[i]));
    upload_services services = upload_services::standard();
    services.print_tag = [](auto&&...) {};
    services.transfers = static_cast<unsigned>(state.range(0));
    delay_ms = static_cast<int>(state.range(1));
    const int waves = (count + int(services.transfers) - 1) / int(services.transfers);
    std::vector<double> seconds;
    for (auto _ : state) {
        listing_upload up(l, "", model{}, part{}, upload_donor{}, get_upload_gui(), services);
        auto start = std::chrono::steady_clock::now();
        run_upload(state, up, size_t(count));
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.SetIterationTime(seconds.back());
    }
    const double typical = median(seconds);
    state.counters["ratio"] = typical / (waves * delay_ms.load() / 1000.0);
    state.counters["over_floor_ms"] = 1000 * typical - waves * delay_ms;
    state.counters["D_ms"] = delay_ms.load();
}

// The seller's pictures beside the server's folder, made once: a camera's
// 24 MP frame (a gradient under noise, colour), saved upright and with the
// EXIF orientations 6 and 8, copied into twelve files; and a watermark.
struct camera_pictures {
    std::vector<std::string> files;
    std::string watermark;
    std::vector<int> orientations;

    camera_pictures()
    {
        const fs::path folder = server().folder / "camera";
        fs::create_directories(folder);
        pictureengine::start_vips();
        const int width = 6000, height = 4000;
        vips::VImage noise = vips::VImage::gaussnoise(width, height, vips::VImage::option()->set("sigma", 14.0)->set("mean", 0.0));
        vips::VImage ramp = vips::VImage::xyz(width, height)[0].linear(0.03, 40);
        vips::VImage frame = (ramp + noise)
                                 .bandjoin(ramp.flip(VIPS_DIRECTION_HORIZONTAL) + noise.rot180())
                                 .bandjoin(ramp * 0.5 + noise.flip(VIPS_DIRECTION_VERTICAL) + 60)
                                 .cast(VIPS_FORMAT_UCHAR);
        frame = frame.copy_memory();
        frame.set("interpretation", int(VIPS_INTERPRETATION_sRGB));
        std::map<int, std::string> saved;
        for (int orientation : {1, 6, 8}) {
            vips::VImage copy = frame.copy();
            copy.set(VIPS_META_ORIENTATION, orientation);
            const std::string path = (folder / ("frame-" + std::to_string(orientation) + ".jpg")).string();
            copy.jpegsave(path.c_str(), vips::VImage::option()->set("Q", 92));
            const int read = exif_orientation(wxString::FromUTF8(path));
            if (read != orientation && !(orientation == 1 && read == 0))
                throw std::runtime_error("the camera picture's orientation was not saved");
            saved[orientation] = path;
        }
        // Sideways: the third, fifth, eighth and eleventh, as a seller turns
        // the camera for a tall part.
        for (int i = 0; i < picture_count; ++i) {
            const int orientation = i == 2 || i == 4 || i == 10 ? 6 : i == 7 ? 8 : 1;
            orientations.push_back(orientation);
            files.push_back((folder / ("DSC" + std::to_string(1000 + i) + ".jpg")).string());
            fs::copy_file(saved[orientation], files.back(), fs::copy_options::overwrite_existing);
        }
        // The seller's mark: a half-transparent band of 1600 x 400.
        watermark = (folder / "watermark.png").string();
        vips::VImage mark = vips::VImage::black(1600, 400, vips::VImage::option()->set("bands", 3)).linear(1, 230)
                                .bandjoin(vips::VImage::black(1600, 400).linear(1, 128))
                                .cast(VIPS_FORMAT_UCHAR);
        mark.set("interpretation", int(VIPS_INTERPRETATION_sRGB));
        mark.pngsave(watermark.c_str());
    }

    // The copies the upload prepares: the first picture (watermarked) and
    // the sideways ones (upright).
    bool prepared(int index) const { return index == 0 || orientations[size_t(index)] != 1; }
};

camera_pictures& camera()
{
    static camera_pictures c;
    return c;
}

double processor_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void BM_UploadCameraPictures(benchmark::State& state)
{
    bench_server& s = server();
    camera_pictures& c = camera();
    setting::watermark.set(wxString::FromUTF8(c.watermark));
    setting::auto_crop.set(0);
    listing l;
    l.item.title = "Bench listing";
    l.item.category_id = "35583";
    l.item.domestic.options.resize(1);
    for (const std::string& file : c.files)
        l.item.picture_files.push_back(wxString::FromUTF8(file));
    upload_services services = upload_services::standard();
    services.print_tag = [](auto&&...) {};
    services.transfers = static_cast<unsigned>(state.range(0));
    delay_ms = static_cast<int>(state.range(1));
    const int waves = (picture_count + int(services.transfers) - 1) / int(services.transfers);

    // The decode alone of a sideways picture, read as its copy reads it.
    double decode = 0;
    for (int i = 0; i < 3; ++i) {
        platform::picture_reading how;
        how.upright = false;
        how.sequential = true;
        const auto started = std::chrono::steady_clock::now();
        const auto image = pictureengine::open_picture(c.files[2], how);
        if (!image) {
            state.SkipWithError("a camera picture could not be read");
            return;
        }
        image->avg();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        decode = i == 0 ? took : std::min(decode, took);
    }

    // The preparation alone, one copy after the other, as the upload makes
    // them (the watermark read as the upload reads it).
    const wxImage watermark = load_stored_picture(wxString::FromUTF8(c.watermark));
    const double before = processor_seconds();
    double longest = 0;
    for (int i = 0; i < picture_count; ++i) {
        if (!c.prepared(i))
            continue;
        const wxString copy = wxString::FromUTF8((s.folder / "prepared.jpg").string());
        const auto started = std::chrono::steady_clock::now();
        if (!prepare_picture(wxString::FromUTF8(c.files[size_t(i)]), i, 0, watermark, copy))
            state.SkipWithError("a picture could not be prepared");
        longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    const double preparation = processor_seconds() - before;
    // The same copies made all at once, as the upload makes them: when the
    // last of them is ready.
    double together = 0;
    {
        const auto started = std::chrono::steady_clock::now();
        std::vector<std::thread> makers;
        for (int i = 0; i < picture_count; ++i)
            if (c.prepared(i))
                makers.emplace_back([&, i] {
                    const wxString copy =
                        wxString::FromUTF8((s.folder / ("together-" + std::to_string(i) + ".jpg")).string());
                    prepare_picture(wxString::FromUTF8(c.files[size_t(i)]), i, 0, watermark, copy);
                });
        for (std::thread& t : makers)
            t.join();
        together = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const double waves_seconds = waves * delay_ms.load() / 1000.0;
    const double floor = std::max(waves_seconds, preparation / cores);

    const bool ahead = state.range(2) != 0;
    std::vector<double> seconds, ahead_seconds;
    for (auto _ : state) {
        // Each listing's pictures are new: nothing is left from the last.
        copies_ahead::reset();
        if (ahead) {
            const auto added = std::chrono::steady_clock::now();
            copies_ahead::make_for(l.item.picture_files, 0, wxString::FromUTF8(c.watermark));
            if (!copies_ahead::wait_until_idle(std::chrono::minutes(5)))
                state.SkipWithError("the copies made ahead never ended");
            ahead_seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - added).count());
        }
        listing_upload up(l, "", model{}, part{}, upload_donor{}, get_upload_gui(), services);
        auto start = std::chrono::steady_clock::now();
        run_upload(state, up, size_t(picture_count));
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.SetIterationTime(seconds.back());
    }
    copies_ahead::reset();
    setting::watermark.set("");
    if (ahead)
        state.counters["ahead_ms"] = 1000 * median(ahead_seconds);
    state.counters["listed_after_filling_in"] = ahead ? 1 : 0;
    const double typical = median(seconds);
    state.counters["ratio"] = typical / floor;
    state.counters["floor_ms"] = 1000 * floor;
    state.counters["waves_ms"] = 1000 * waves_seconds;
    state.counters["preparation_cpu_ms"] = 1000 * preparation;
    state.counters["longest_preparation_ms"] = 1000 * longest;
    state.counters["all_prepared_ms"] = 1000 * together;
    state.counters["decode_ms"] = 1000 * decode;
    state.counters["cores"] = cores;
    state.counters["D_ms"] = delay_ms.load();
}

}

// {transfers at a time, D in milliseconds[, List after filling in]}
BENCHMARK(BM_UploadTwelvePictures)
    ->Args({4, 250})
    ->Args({4, 1000})
    ->Args({1, 250})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_UploadCameraPictures)
    ->Args({4, 250, 1})
    ->Args({4, 1000, 1})
    ->Args({4, 250, 0})
    ->Args({4, 1000, 0})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
