// The parts list: reading a list of 10,000 templates as the server sends it
// (parse_parts: the older-catalogue check, the JSON parser and the records),
// and loading it as the program does (get_parts: download over loopback HTTP,
// then the same), against the JSON parser alone on the same bytes (building
// the whole document: the floor). The figure to hold: parse_parts at most
// 1.3 times the parser alone, as BM_ParsePartsOverJsonParse measures it,
// each of the two in a process of its own so that neither runs on the
// other's leftover heap (the counter "ratio").
#include "core/cataloguereset.h"
#include "core/partjson.h"
#include "core/partstore.h"
#include "core/settings.h"

#include "median.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A list like the maker's catalogue: every member, two or three shipping
// options, a few item specifics.
std::string parts_list(int count)
{
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        nlohmann::json p = {
            {"id", 1000 + i},
            {"title", "Front Brake Caliper " + n},
            {"listing_title", "Front Brake Caliper Assembly " + n},
            {"keywords", "front brake caliper " + n},
            {"group", i % 3 ? "Brakes" : "Brakes,Suspension"},
            {"groups", "Brakes"},
            {"conditions", "Excellent,Good,Fair,For parts"},
            {"variations", i % 10 ? "" : "Left,Right"},
            {"stock_location", "Shelf " + n},
            {"equation", "IF(n > 5, med, avg)"},
            {"min_price", 15.5},
            {"max_price", 400},
            {"min_pictures", 4},
            {"weight_major", 2},
            {"weight_minor", 8},
            {"length", 10},
            {"width", 8},
            {"depth", 6},
            {"domestic_flat", true},
            {"intl_flat", false},
            {"builtin", true},
            {"hidden", false},
            {"category", 177945},
            {"store_category", 38861429010LL},
            {"image", "parts/p" + n + ".bmp"},
            {"shipping",
             {{"domestic", {{{"service", "USPSGroundAdvantage"}, {"rate", 12.5}}, {{"service", "UPSGround"}, {"rate", 0}}}},
              {"intl",
               {{{"service", "USPSPriorityMailInternational"}, {"rate", 45}, {"locations", {"CA", "MX", "GB"}}}}}}},
            {"specifics",
             {{{"name", "Brand"}, {"value", "Tokico"}, {"user", 3}},
              {{"name", "Placement on Vehicle"}, {"value", "Front, Left"}, {"user", 0}},
              {{"name", "Manufacturer Part Number"}, {"value", "45150-MEE-0" + n}, {"user", 7}}}},
        };
        list.push_back(std::move(p));
    }
    return list.dump();
}

const std::string& body()
{
    static const std::string text = [] {
        // The older-catalogue check reads the settings: a settings folder of
        // the benchmark's own, empty.
        static char folder[] = "/tmp/pw-bench-XXXXXX";
        if (mkdtemp(folder)) {
            setenv("HOME", folder, 1);
            setenv("XDG_CONFIG_HOME", folder, 1);
        }
        return parts_list(10000);
    }();
    return text;
}

void BM_JsonParseAlone(benchmark::State& state)
{
    const std::string& text = body();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_JsonParseAlone)->Unit(benchmark::kMillisecond);

void BM_ParseParts(benchmark::State& state)
{
    const std::string& text = body();
    for (auto _ : state) {
        auto parts = parse_parts(text);
        if (parts.size() != 10000)
            state.SkipWithError("wrong number of templates");
        benchmark::DoNotOptimize(parts);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseParts)->Unit(benchmark::kMillisecond);

// The processor time of this thread, which a loaded machine does not
// stretch as it does the time on the clock.
double thread_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The processor time of one run of work, in a child process that runs it
// alone: once untimed, then the median of three runs. Negative when the
// child failed.
template <class Work>
double run_apart(Work work)
{
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        work();
        std::vector<double> runs;
        for (int i = 0; i < 3; ++i) {
            const double start = thread_seconds();
            work();
            runs.push_back(thread_seconds() - start);
        }
        const double m = median(runs);
        const bool written = ::write(out[1], &m, sizeof m) == ssize_t(sizeof m);
        ::_exit(written ? 0 : 1);
    }
    ::close(out[1]);
    double m = -1;
    if (child < 0 || ::read(out[0], &m, sizeof m) != ssize_t(sizeof m))
        m = -1;
    ::close(out[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return m;
}

// The reader and the parser alone, each in processes of its own, which
// goes first alternating; the ratio of their medians.
void BM_ParsePartsOverJsonParse(benchmark::State& state)
{
    const std::string& text = body();
    std::vector<double> parser, reader;
    bool odd = false;
    auto parse = [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); };
    auto read = [&] {
        auto parts = parse_parts(text);
        if (parts.size() != 10000)
            ::_exit(1);
        benchmark::DoNotOptimize(parts);
    };
    for (auto _ : state) {
        odd = !odd;
        const double first = odd ? run_apart(parse) : run_apart(read);
        const double second = odd ? run_apart(read) : run_apart(parse);
        if (first < 0 || second < 0) {
            state.SkipWithError("a run failed");
            break;
        }
        parser.push_back(odd ? first : second);
        reader.push_back(odd ? second : first);
        state.SetIterationTime(reader.back());
    }
    state.counters["parser_ms"] = 1000 * median(parser);
    state.counters["reader_ms"] = 1000 * median(reader);
    state.counters["ratio"] = median(reader) / std::max(median(parser), 1e-9);
}
BENCHMARK(BM_ParsePartsOverJsonParse)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Serves the list on loopback as "/parts.json" (a type the test server does
// not compress on the fly, so that the figure is the program's cost).
class parts_server {
public:
    parts_server()
    {
        http_.Get("/parts.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(body(), "application/octet-stream");
        });
        const int port = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        write_registry_string("http://127.0.0.1:" + std::to_string(port), "Server URL");
    }
    ~parts_server()
    {
        http_.stop();
        thread_.join();
    }

private:
    httplib::Server http_;
    std::thread thread_;
};

void BM_LoadParts(benchmark::State& state)
{
    const std::string& text = body();
    parts_server server;
    for (auto _ : state) {
        reset_database();
        if (get_parts(false)->size() != 10000)
            state.SkipWithError("wrong number of templates");
    }
    reset_database();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LoadParts)->Unit(benchmark::kMillisecond);

}
