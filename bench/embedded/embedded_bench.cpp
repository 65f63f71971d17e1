// Reading the files compiled into the executable, as a launch does: each file by its key, as the
// local origin serves the startup page and its icon and the shell takes the window icon and the
// tray image, and all of them in one go (what one launch reads). The counters give each file's
// stored and served size in bytes, so that the cost of a storage (gzip, or the file as it is) is
// seen beside what it saves.
#include <benchmark/benchmark.h>

#include <string>

#include "window/embedded_files.hpp"

namespace {

using voomi::window::embedded_entries;
using voomi::window::find_embedded;

void BM_Read(benchmark::State& state, std::string key) {
  std::size_t stored = 0, size = 0;
  for (const auto& entry : embedded_entries())
    if (entry.key == key) stored = entry.stored.size(), size = entry.size;
  for (auto _ : state) {
    auto asset = find_embedded(embedded_entries(), key);
    if (!asset) state.SkipWithError("not embedded");
    benchmark::DoNotOptimize(asset);
  }
  state.counters["stored_bytes"] = static_cast<double>(stored);
  state.counters["served_bytes"] = static_cast<double>(size);
}

void BM_ReadAll(benchmark::State& state) {
  std::size_t stored = 0, size = 0;
  for (const auto& entry : embedded_entries()) stored += entry.stored.size(), size += entry.size;
  for (auto _ : state)
    for (const auto& entry : embedded_entries()) benchmark::DoNotOptimize(find_embedded(embedded_entries(), entry.key));
  state.counters["stored_bytes"] = static_cast<double>(stored);
  state.counters["served_bytes"] = static_cast<double>(size);
}

const bool registered = [] {
  for (const auto& entry : embedded_entries())
    benchmark::RegisterBenchmark(("BM_Read" + std::string(entry.key)).c_str(), BM_Read, std::string(entry.key));
  benchmark::RegisterBenchmark("BM_ReadAll", BM_ReadAll);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
