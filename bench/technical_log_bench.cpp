// The technical log's amortised cost per appended line, trims included, beside a plain
// write(2) of the same bytes to a file opened once with O_APPEND. Also the cost of a flush in
// the atomic rewrite that every trim does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "Orvane/Engine/TechnicalLog.h"
#include "Platform/Host/HostClock.h"
#include "Platform/Host/PosixFileSystem.h"

namespace {

namespace fs = std::filesystem;
using orvane::platform::host::HostClock;
using orvane::platform::host::PosixFileSystem;

constexpr int kLines = 100000;
// Timestamp (23) + space + text + newline = 100 bytes.
constexpr std::size_t kTextBytes = 75;
constexpr std::size_t kLineBytes = 100;

// A fresh folder beside the tests' temporary folders (same filesystem as /tmp), removed after.
class BenchFolder {
 public:
  BenchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string name =
        (fs::path(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") / "orvane-bench-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
  }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// 75-byte texts, numbered; the multi-byte ones hold "é", "→" and an emoji (9 bytes, 3 characters).
std::vector<std::string> makeTexts(bool multiByte) {
  std::vector<std::string> texts;
  texts.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    char head[32];
    std::snprintf(head, sizeof head, "line %06d ", i);
    std::string text = head;
    if (multiByte) text += "caf\u00E9 \u2192 \U0001F600 ";
    while (text.size() < kTextBytes) text += static_cast<char>('a' + text.size() % 26);
    texts.push_back(std::move(text));
  }
  return texts;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double plainAppendSeconds(const std::vector<std::string>& texts) {
  BenchFolder folder;
  std::vector<std::string> lines;
  lines.reserve(texts.size());
  for (const auto& text : texts) {
    std::string line = "2025-03-01 14:07:09.512 ";
    line.append(text).push_back('\n');
    lines.push_back(std::move(line));
  }
  const int fd =
      ::open((folder.path() / "plain.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("open failed");
  const auto start = std::chrono::steady_clock::now();
  for (const auto& line : lines) {
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      throw std::runtime_error("write");
  }
  const double seconds = secondsSince(start);
  ::close(fd);
  return seconds;
}

double technicalLogSeconds(const std::vector<std::string>& texts, std::uint64_t* finalSize) {
  BenchFolder folder;
  ::setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
  // As the composition root installs it: trims swap the new file in without a flush.
  PosixFileSystem files;
  HostClock clock;
  orvane::ScopedTechnicalLogEnvironment environment({&files, &clock});
  const auto start = std::chrono::steady_clock::now();
  for (const auto& text : texts) orvane::technicalLog(text);
  const double seconds = secondsSince(start);
  std::error_code ec;
  *finalSize = fs::file_size(orvane::technicalLogURL(), ec);
  return seconds;
}

struct Summary {
  double logNs = 0;
  double writeNs = 0;
};
Summary asciiSummary;
Summary multiByteSummary;

void BM_TechnicalLogAppend(benchmark::State& state, bool multiByte) {
  const auto texts = makeTexts(multiByte);
  if (texts.front().size() != kTextBytes || texts.front().size() + 25 != kLineBytes) {
    state.SkipWithError("line length is off");
    return;
  }
  double logSeconds = 0;
  double writeSeconds = 0;
  std::uint64_t finalSize = 0;
  for (auto _ : state) {
    writeSeconds += plainAppendSeconds(texts);
    const double seconds = technicalLogSeconds(texts, &finalSize);
    logSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  const double lines = static_cast<double>(state.iterations()) * kLines;
  Summary& summary = multiByte ? multiByteSummary : asciiSummary;
  summary.logNs = logSeconds * 1e9 / lines;
  summary.writeNs = writeSeconds * 1e9 / lines;
  state.counters["log_ns_per_line"] = summary.logNs;
  state.counters["write_ns_per_line"] = summary.writeNs;
  state.counters["ratio"] = summary.logNs / summary.writeNs;
  state.counters["final_bytes"] = static_cast<double>(finalSize);
}
BENCHMARK_CAPTURE(BM_TechnicalLogAppend, ascii, false)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TechnicalLogAppend, multibyte, true)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The rewrite of a trimmed log (176 kB), with and without a flush to the disk before the rename.
void BM_ReplaceAtomically(benchmark::State& state) {
  const auto durability =
      state.range(0) != 0 ? PosixFileSystem::Durability::Synced : PosixFileSystem::Durability::Cached;
  PosixFileSystem files(durability);
  BenchFolder folder;
  const std::string content(176000, 'x');
  const fs::path path = folder.path() / "log";
  for (auto _ : state) {
    if (!files.replaceAtomically(path, content)) state.SkipWithError("replace failed");
  }
}
// Real time decides the repetitions: a synced write spends its time waiting for the disk, not
// on the processor.
BENCHMARK(BM_ReplaceAtomically)->ArgName("synced")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [name, summary] :
       {std::pair{"ascii", asciiSummary}, std::pair{"multi-byte", multiByteSummary}}) {
    if (summary.writeNs <= 0) continue;
    std::printf("technical log, %s lines: %.0f ns per line vs %.0f ns plain write(2): ratio %.2f\n", name,
                summary.logNs, summary.writeNs, summary.logNs / summary.writeNs);
  }
  // A log of multi-byte text is cut in bytes as well as characters, so that it is not rewritten
  // at every append: a line of it costs about what an ASCII one does.
  if (asciiSummary.logNs > 0 && multiByteSummary.logNs > 0) {
    std::printf("technical log, multi-byte vs ASCII lines: %.2fx (goal: at most 1.5x)\n",
                multiByteSummary.logNs / asciiSummary.logNs);
  }
  return 0;
}
