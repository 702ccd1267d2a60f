// MatchesMask on the masks a user types and on a mask built to force backtracking: the time of the
// latter must grow with the key's length times the mask's, never exponentially.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/ZLIBArchiveW.h"

namespace {

void MatchOrdinaryMasks(benchmark::State& state) {
  qvx::InMemoryMessagesWindow window;
  const qvx::TZLBArchive archive(window);
  const std::string key = "\\projects\\2001\\reports\\quarterly\\Summary-Q3.DOC";
  for (auto _ : state) {
    benchmark::DoNotOptimize(archive.MatchesMask(key, "*.doc"));
    benchmark::DoNotOptimize(archive.MatchesMask(key, "\\projects\\*\\summary-q?.doc"));
    benchmark::DoNotOptimize(archive.MatchesMask(key, "*.*"));
    benchmark::DoNotOptimize(archive.MatchesMask(key, "*\\reports\\*.xls"));
  }
}
BENCHMARK(MatchOrdinaryMasks);

// A key of 'a's that a mask of seven starred 'a's and a final 'b' can only fail on, after trying
// every place for its stars that a naive backtracking match would.
void MatchPathologicalMask(benchmark::State& state) {
  qvx::InMemoryMessagesWindow window;
  const qvx::TZLBArchive archive(window);
  const std::string key(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) {
    benchmark::DoNotOptimize(archive.MatchesMask(key, "*a*a*a*a*a*a*a*b"));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(MatchPathologicalMask)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Complexity();

}  // namespace
