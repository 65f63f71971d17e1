// One check of the reminder store over long pending lists. BM_Split is what a check does under the
// store's lock (take every entry out, keep the ones not yet due, in order); BM_Check is a whole
// check: the split, then each due entry handed to a notification service outside the lock. Both
// should grow linearly with the list (the reported complexity), and the split should be all of the
// lock's share of a check.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "reminders/delivery.hpp"
#include "reminders/reminders.hpp"

namespace {

using voomi::reminders::Reminders;
using voomi::reminders::Scheduled;

constexpr std::uint64_t kNow = 1'800'000'000'000;

// `percent_due` of the entries are due (a quarter of those more than an hour late); the rest are
// spread over the coming days. Titles and bodies have the length of real reminders.
std::vector<Scheduled> pending_list(std::int64_t count, std::int64_t percent_due) {
  std::vector<Scheduled> out;
  out.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    const bool due = (i % 100) < percent_due;
    const auto step = static_cast<std::uint64_t>(i);
    std::uint64_t at = kNow + 60'000 + step * 997;
    if (due) at = (i % 4 == 0) ? kNow - 7'200'000 : kNow - (step % 50) * 1000;
    out.push_back({at, "Call the dentist about appointment " + std::to_string(i),
                   "Tuesday 10:30, bring the insurance card and the form from last visit",
                   "/task/" + std::to_string(i)});
  }
  return out;
}

class CountingNotifications final : public shell::Notifications {
 public:
  shell::Status show(const std::string& title, const std::string& body) override {
    shown += 1;
    bytes += title.size() + body.size();
    return {};
  }
  std::uint64_t shown = 0;
  std::uint64_t bytes = 0;
};

void report(benchmark::State& state) {
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["time_per_entry"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Split(benchmark::State& state, std::int64_t percent_due) {
  const auto entries = pending_list(state.range(0), percent_due);
  Reminders store;
  std::vector<Scheduled> due;
  for (auto _ : state) {
    state.PauseTiming();
    store.replace(entries);
    due.clear();
    state.ResumeTiming();
    due = store.take_due(kNow);
    benchmark::DoNotOptimize(due.data());
  }
  report(state);
}

void BM_Check(benchmark::State& state, std::int64_t percent_due) {
  const auto entries = pending_list(state.range(0), percent_due);
  Reminders store;
  CountingNotifications notifications;
  for (auto _ : state) {
    state.PauseTiming();
    store.replace(entries);
    state.ResumeTiming();
    voomi::reminders::deliver_due(store, notifications, kNow);
  }
  benchmark::DoNotOptimize(notifications.bytes);
  report(state);
}

// 12,500 to 200,000 pending entries. Nothing due is the usual check; 10 % due is a heavy one.
void lists(benchmark::internal::Benchmark* b) {
  for (std::int64_t count = 12'500; count <= 200'000; count *= 2) b->Arg(count);
  b->ArgName("entries")->Unit(benchmark::kMicrosecond);
  b->Complexity(benchmark::oN);
}

BENCHMARK_CAPTURE(BM_Split, nothing_due, 0)->Apply(lists);
BENCHMARK_CAPTURE(BM_Split, ten_percent_due, 10)->Apply(lists);
BENCHMARK_CAPTURE(BM_Check, nothing_due, 0)->Apply(lists);
BENCHMARK_CAPTURE(BM_Check, ten_percent_due, 10)->Apply(lists);

}  // namespace

BENCHMARK_MAIN();
