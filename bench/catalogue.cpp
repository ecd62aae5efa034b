// Loading the catalogue: a vehicles database of 50,000 rows and a model list
// of 5,000 models, read by the program (over a loopback HTTP server, and from
// memory) against nlohmann::json::parse alone on the same bytes.
#include "core/cataloguereset.h"
#include "core/modeljson.h"
#include "core/modelstore.h"
#include "core/settings.h"
#include "core/vehicles.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// 10 type keys x 25 years x 10 makes x 20 models = 50,000 rows.
std::string make_vehicles()
{
    const char* types[] = {"S", "C", "D", "R", "A", "U", "O", "P", "N", "G"};
    nlohmann::json db = nlohmann::json::object();
    for (const char* type : types)
        for (int year = 1992; year < 2017; ++year)
            for (int make = 0; make < 10; ++make)
                for (int m = 0; m < 20; ++m) {
                    std::string make_name = "Make " + std::to_string(make);
                    std::string model_name = "Model " + std::string(type) + std::to_string(m * 37 + make);
                    db[type][std::to_string(year)][make_name][model_name][m % 3 ? "" : "Deluxe"] = {
                        {"title", make_name + " " + model_name},
                        {"keywords", "make" + std::to_string(make) + " model" + std::to_string(m)}};
                }
    return db.dump();
}

std::string make_models()
{
    std::vector<model> models(5000);
    for (size_t i = 0; i < models.size(); ++i) {
        model& m = models[i];
        m.make = "Make " + std::to_string(i % 40);
        m.title = "Make " + std::to_string(i % 40) + " Model " + std::to_string(i);
        m.keywords = "model" + std::to_string(i) + " part";
        m.vehicle_type = i % 2 ? "Sportbike" : "Cruiser";
        m.builtin = i % 3 != 0;
        for (int r = 0; r < 2; ++r) {
            modelrange range;
            range.name = "Model " + std::to_string(i);
            range.submodel = r ? "ABS" : "";
            range.firstyear = 2000 + r * 5;
            range.lastyear = 2004 + r * 5;
            m.ranges.push_back(range);
        }
    }
    return write_models_json(models);
}

struct catalogue_bytes {
    std::string vehicles = make_vehicles();
    std::string models = make_models();
};

const catalogue_bytes& bytes()
{
    static catalogue_bytes b;
    return b;
}

// A type the loopback server does not compress on the fly, so that the
// figure is the program's cost, not the test server's.
const char* const plain_type = "application/octet-stream";

// Serves the two documents on loopback, with settings in a folder of its own.
class catalogue_server {
public:
    catalogue_server()
    {
        home_ = (std::filesystem::temp_directory_path() / ("pwbench-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(home_);
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ + "/config").c_str(), 1);
        http_.Get("/media/vehicles.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(bytes().vehicles, plain_type);
        });
        http_.Get("/models.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(bytes().models, plain_type);
        });
        int port = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        write_registry_string("http://127.0.0.1:" + std::to_string(port), "Server URL");
    }
    ~catalogue_server()
    {
        http_.stop();
        thread_.join();
        std::filesystem::remove_all(home_);
    }

private:
    std::string home_;
    httplib::Server http_;
    std::thread thread_;
};

void BM_JsonParseAlone(benchmark::State& state)
{
    const auto& b = bytes();
    for (auto _ : state) {
        auto vehicles = nlohmann::json::parse(b.vehicles);
        auto models = nlohmann::json::parse(b.models);
        benchmark::DoNotOptimize(vehicles);
        benchmark::DoNotOptimize(models);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.vehicles.size() + b.models.size()));
}
BENCHMARK(BM_JsonParseAlone)->Unit(benchmark::kMillisecond);

// The program's readers on the bytes in memory.
void BM_CatalogueReaders(benchmark::State& state)
{
    const auto& b = bytes();
    for (auto _ : state) {
        auto vehicles = nlohmann::json::parse(b.vehicles);
        auto models = read_models_json(b.models);
        benchmark::DoNotOptimize(vehicles);
        benchmark::DoNotOptimize(models);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.vehicles.size() + b.models.size()));
}
BENCHMARK(BM_CatalogueReaders)->Unit(benchmark::kMillisecond);

// Loading and parsing as the program does it: download over loopback HTTP,
// then get_vehicles and the model reader.
void BM_CatalogueLoad(benchmark::State& state)
{
    const auto& b = bytes();
    catalogue_server server;
    for (auto _ : state) {
        reset_vehicles_for_tests();
        const vehicles_database vehicles = get_vehicles(false);
        auto models = download_models();
        benchmark::DoNotOptimize(vehicles.get());
        benchmark::DoNotOptimize(models);
        if (models.size() != 5000 || !vehicles->is_object())
            state.SkipWithError("unexpected catalogue");
    }
    reset_vehicles_for_tests();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.vehicles.size() + b.models.size()));
}
BENCHMARK(BM_CatalogueLoad)->Unit(benchmark::kMillisecond);

}
