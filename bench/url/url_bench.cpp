// Benchmarks of lib/url: the addresses the program parses (its pages, links, mail addresses and
// hosts), linear growth with long paths and queries, and heap allocations per parse.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <url/url.hpp>

#include "addresses.hpp"
#include "alloc_counter.hpp"
#include "malloc_settings.hpp"

namespace {

// Before main, so before any benchmark allocates.
const char* const malloc_settings = bench_url::fix_malloc_thresholds();

void report(benchmark::State& state, std::uint64_t urls, std::uint64_t allocated) {
  state.SetItemsProcessed(static_cast<std::int64_t>(urls));
  // A rate of URLs per second, inverted: the time per URL (printed with its unit, e.g. "250ns").
  state.counters["time_per_url"] =
      benchmark::Counter(static_cast<double>(urls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_url"] = static_cast<double>(allocated) / static_cast<double>(urls);
}

void BM_ParseRealistic(benchmark::State& state) {
  const auto addresses = bench_url::realistic_addresses();
  std::uint64_t urls = 0;
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    for (const auto& address : addresses) {
      auto result = url::parse(address);
      benchmark::DoNotOptimize(result);
    }
    urls += addresses.size();
  }
  report(state, urls, allocation_count() - before);
  state.SetLabel(std::to_string(addresses.size()) + " addresses");
}
BENCHMARK(BM_ParseRealistic);

void BM_ParseRelativeToPage(benchmark::State& state) {
  const auto page = *url::parse("https://voomi.app/app/week/day?view=list");
  const std::vector<std::string> links = {"../month", "?view=grid", "#task-7", "/support", "//cdn.voomi.app/x.js",
                                          "task/42", "https://example.com/", "mailto:help@voomi.app"};
  std::uint64_t urls = 0;
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    for (const auto& link : links) {
      auto result = url::parse(link, &page);
      benchmark::DoNotOptimize(result);
    }
    urls += links.size();
  }
  report(state, urls, allocation_count() - before);
}
BENCHMARK(BM_ParseRelativeToPage);

// Hosts that go through UTS #46 (ICU), apart from the mix above.
void BM_ParseInternationalDomain(benchmark::State& state) {
  const std::vector<std::string> addresses = {
      "https://b\xC3\xBC" "cher.example/katalog",
      "https://\xE4\xBE\x8B\xE3\x81\x88.\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88/",
      "https://\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84/page",
      "https://fa\xC3\x9F.example/"};
  std::uint64_t urls = 0;
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    for (const auto& address : addresses) {
      auto result = url::parse(address);
      benchmark::DoNotOptimize(result);
    }
    urls += addresses.size();
  }
  report(state, urls, allocation_count() - before);
}
BENCHMARK(BM_ParseInternationalDomain);

// Parses one long input per iteration, reporting bytes per second and the size for the fit.
void parse_repeatedly(benchmark::State& state, const std::string& input) {
  for (auto _ : state) {
    auto result = url::parse(input);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
  state.SetComplexityN(static_cast<std::int64_t>(input.size()));
}

// Doubling the input doubles the time: the parser is linear in its input, dot segments included.
void BM_LongPath(benchmark::State& state) {
  std::string input = "https://voomi.app";
  while (input.size() < static_cast<std::size_t>(state.range(0))) input += "/seg/./x/../y%20z";
  parse_repeatedly(state, input);
}
BENCHMARK(BM_LongPath)->RangeMultiplier(2)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);

// A path of ordinary segments, with nothing to undo: it should read about as fast as a query.
void BM_LongPlainPath(benchmark::State& state) {
  parse_repeatedly(state, bench_url::long_plain_path(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_LongPlainPath)->RangeMultiplier(2)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);

void BM_LongQuery(benchmark::State& state) {
  parse_repeatedly(state, bench_url::long_query(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_LongQuery)->RangeMultiplier(2)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);

// Many "@" and ":" in the authority: credentials are found in one pass, not once per "@".
void BM_LongCredentials(benchmark::State& state) {
  std::string input = "https://";
  while (input.size() < static_cast<std::size_t>(state.range(0))) input += "u:p@";
  input += "voomi.app/";
  parse_repeatedly(state, input);
}
BENCHMARK(BM_LongCredentials)->RangeMultiplier(2)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);

// A host of many non-ASCII labels goes through UTS #46 label group by label group, not as one
// string that the converter would rework once per label.
void BM_ManyLabelsHost(benchmark::State& state) {
  std::string input = "https://";
  while (input.size() < static_cast<std::size_t>(state.range(0))) input += "b\xC3\xBC" "cher.";
  input += "example/";
  parse_repeatedly(state, input);
}
BENCHMARK(BM_ManyLabelsHost)->RangeMultiplier(2)->Range(1 << 10, 1 << 17)->Complexity(benchmark::oN);

// A host of many short ASCII labels: lower-cased and checked, no UTS #46 needed.
void BM_ManyAsciiLabelsHost(benchmark::State& state) {
  parse_repeatedly(state, bench_url::many_ascii_labels_host(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_ManyAsciiLabelsHost)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);

// One label of many non-ASCII code points (no length limit in the URL standard).
void BM_LongLabelHost(benchmark::State& state) {
  std::string input = "https://";
  while (input.size() < static_cast<std::size_t>(state.range(0))) input += "b\xC3\xBC";
  input += ".example/";
  parse_repeatedly(state, input);
}
BENCHMARK(BM_LongLabelHost)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);

// A host of labels of 999 different code points each (CJK ideographs): just under the length at
// which ICU's encoder gives up, where its time per label, quadratic in the number of different
// code points, would show most.
void BM_HostOfLongLabels(benchmark::State& state) {
  std::string label;
  for (char32_t c = 0x4E00; c < 0x4E00 + 999; ++c) {
    label += static_cast<char>(0xE0 | (c >> 12));
    label += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    label += static_cast<char>(0x80 | (c & 0x3F));
  }
  std::string input = "https://";
  do {
    input += label + ".";
  } while (input.size() < static_cast<std::size_t>(state.range(0)));
  input += "example/";
  parse_repeatedly(state, input);
}
BENCHMARK(BM_HostOfLongLabels)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);

// Hosts of one long label of text in six scripts (label_texts): mapped, checked and encoded in time
// linear in the label's length, the Arabic one (a Bidi domain name) included.
void BM_LongNonAsciiLabelHosts(benchmark::State& state) {
  const auto hosts = bench_url::long_label_hosts(static_cast<std::size_t>(state.range(0)));
  std::size_t bytes = 0;
  for (const auto& host : hosts) bytes += host.size();
  for (auto _ : state) {
    for (const auto& host : hosts) {
      auto result = url::parse(host);
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
  state.SetComplexityN(static_cast<std::int64_t>(bytes));
  state.SetLabel(std::to_string(hosts.size()) + " hosts");
}
BENCHMARK(BM_LongNonAsciiLabelHosts)->RangeMultiplier(4)->Range(1 << 10, 1 << 14)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
  benchmark::AddCustomContext("allocator", malloc_settings);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
