// Reading eBay's sold-listings page: a 2 MB page with 240 results, parsed and
// queried with the reader's selectors, against gumbo's parse of the same
// bytes alone. The figure to hold: the reader takes at most 1.5 times the
// parse alone.
#include "listing/soldsearch.h"
#include "platform/htmlquery.h"
#include "standin/soldpage.h"

#include <benchmark/benchmark.h>
#include <gumbo.h>

namespace {

const std::string& page()
{
    static const std::string p = standin::sold_page_html(standin::demo_sold_items(), 0, 240, "https://i.ebayimg.com",
                                                         "Honda CBR600RR Front Brake Caliper", 2 << 20);
    return p;
}

void BM_GumboParseAlone(benchmark::State& state)
{
    const std::string& p = page();
    for (auto _ : state) {
        GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, p.data(), p.size());
        benchmark::DoNotOptimize(out->root);
        gumbo_destroy_output(&kGumboDefaultOptions, out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.size()));
}

void BM_ReadSoldPage(benchmark::State& state)
{
    const std::string& p = page();
    size_t rows = 0;
    for (auto _ : state) {
        sold_page_reading r = read_sold_page(p);
        rows = r.results.size();
        benchmark::DoNotOptimize(r.results.data());
    }
    state.counters["results"] = static_cast<double>(rows);
    state.counters["page_bytes"] = static_cast<double>(p.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.size()));
}

// The selector queries alone, over a page parsed once: what the reader adds
// to the parse.
void BM_QueriesAlone(benchmark::State& state)
{
    const platform::html_document doc(page());
    for (auto _ : state) {
        sold_page_reading r = read_sold_page(doc);
        benchmark::DoNotOptimize(r.results.data());
    }
}

}

BENCHMARK(BM_GumboParseAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSoldPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueriesAlone)->Unit(benchmark::kMillisecond);
