// Price equations in the script engine: 10,000 evaluations in one engine (the
// figure to hold: under 100 ms), and the whole price step of one research run
// (a new engine, the statistics, one equation) for comparison.
#include "core/scriptengine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char* const statistics =
    "max=60;min=10;mymax=3.40282e+38;mymin=0;med=20;avg=30;n=3;"
    "function IF(a, b, c) {if (a) return b; return c;}";

const char* const equations[] = {
    "avg",
    "max*2",
    "IF(n > 5, med, avg)",
    "IF(avg > mymax, mymax, avg)",
    "IF(avg < mymin, mymin, IF(avg > mymax, mymax, avg)) * 0.9",
};

// 10,000 evaluations of the catalogue's kinds of equations, the statistics
// changing every 100 evaluations as they do between research runs.
void BM_TenThousandEquations(benchmark::State& state) {
    ScriptEngine engine;
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            if (i % 100 == 0) engine.exec("avg=" + std::to_string(i) + ";" + statistics);
            sum += engine.eval(equations[i % 5]).number();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TenThousandEquations)->Unit(benchmark::kMillisecond);

// One research run's price step: engine, statistics, equation.
void BM_PriceStep(benchmark::State& state) {
    for (auto _ : state) {
        ScriptEngine engine;
        engine.exec(statistics);
        benchmark::DoNotOptimize(engine.eval("IF(n > 5, med, avg)").number());
    }
}
BENCHMARK(BM_PriceStep)->Unit(benchmark::kMicrosecond);

}  // namespace
