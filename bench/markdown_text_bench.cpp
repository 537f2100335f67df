// The FAQ's inline Markdown on adversarial text: runs of unmatched openers ("[", "*a", "**a*",
// "[a](", "`") at three sizes, so a glance at the times per byte shows whether the parse stays
// linear. A realistic answer for comparison.
#include <benchmark/benchmark.h>

#include <string>

#include "Orvane/Screens/MarkdownText.h"

namespace {

// Appends `unit` to the text `count` times, so the text is `count` times as long as the unit:
// "[a](" with a count of 1000 gives 4000 bytes; a count of zero or less gives an empty text.
std::string repeated(const char* unit, std::int64_t count) {
  std::string text;
  for (std::int64_t i = 0; i < count; ++i) text += unit;
  return text;
}

// Each iteration converts the whole text; DoNotOptimize keeps the result so the call is not
// dropped.
void run(benchmark::State& state, const std::string& text) {
  for (auto _ : state) benchmark::DoNotOptimize(orvane::markdownText(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  // The byte total made a rate and then inverted is the time per byte, which for a linear parse
  // stays the same across the sizes of one case.
  state.counters["ns/byte"] =
      benchmark::Counter(static_cast<double>(text.size()) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The argument counts units, not bytes.
void BM_Pathological(benchmark::State& state, const char* unit) {
  run(state, repeated(unit, state.range(0)));
}

void BM_Answer(benchmark::State& state) {
  // Each repetition is one line ending in a newline, so the argument is the number of lines of the
  // answer.
  run(state, repeated("Open **Settings**, choose `General` and tick *Fallback HDR Mode*. See "
                      "[the guide](https://example.org/guide) or <help@example.org>.\n",
                      state.range(0)));
}

BENCHMARK_CAPTURE(BM_Pathological, brackets, "[")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
// This case alone also runs at a million units, two million bytes.
BENCHMARK_CAPTURE(BM_Pathological, star_a, "*a")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Pathological, strong_open, "**a*")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Pathological, link_open, "[a](")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Pathological, backticks, "`a")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
// Each unit ends its line, so every opener sits on a line of its own.
BENCHMARK_CAPTURE(BM_Pathological, lines, "*a\n")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Answer)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main, which parses the benchmark flags and runs every case registered above.
BENCHMARK_MAIN();
