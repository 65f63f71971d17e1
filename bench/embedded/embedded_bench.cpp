// Reading the files compiled into the executable, as a launch does: each file by its key, as the
// local origin serves the startup page and its icon and the shell takes the window's icons and the
// tray image, and all of them in one go (what one launch reads). Beside each, the same file read
// from the other storage (a gzip stream for a file stored as it is, the file itself for one stored
// gzipped), so that the choice of storage for each type can be checked. The counters give the
// stored and the served size in bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "window/embedded_files.hpp"

namespace {

using voomi::window::EmbeddedEntry;
using voomi::window::embedded_entries;
using voomi::window::find_embedded;

// The file as the build would store it gzipped (level 9, no name or time in the header).
std::vector<std::uint8_t> gzipped(std::span<const std::uint8_t> file) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(file.size())));
  stream.next_in = const_cast<Bytef*>(file.data());
  stream.avail_in = static_cast<uInt>(file.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

void read(benchmark::State& state, const EmbeddedEntry& entry) {
  const EmbeddedEntry table[] = {entry};
  for (auto _ : state) {
    auto asset = find_embedded(table, entry.key);
    if (!asset) state.SkipWithError("does not read back");
    benchmark::DoNotOptimize(asset);
  }
  state.counters["stored_bytes"] = static_cast<double>(entry.stored.size());
  state.counters["served_bytes"] = static_cast<double>(entry.size);
}

void BM_Read(benchmark::State& state, EmbeddedEntry entry) { read(state, entry); }

void BM_ReadStoredTheOtherWay(benchmark::State& state, EmbeddedEntry entry) {
  const auto file = find_embedded(embedded_entries(), entry.key);
  if (!file) return state.SkipWithError("not embedded");
  const auto other = entry.gzipped ? file->bytes : gzipped(file->bytes);
  entry.stored = other;
  entry.gzipped = !entry.gzipped;
  read(state, entry);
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
  for (const auto& entry : embedded_entries()) {
    const std::string key(entry.key);
    benchmark::RegisterBenchmark(("BM_Read" + key).c_str(), BM_Read, entry);
    benchmark::RegisterBenchmark(("BM_ReadStoredTheOtherWay" + key).c_str(), BM_ReadStoredTheOtherWay, entry);
  }
  benchmark::RegisterBenchmark("BM_ReadAll", BM_ReadAll);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
