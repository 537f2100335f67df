#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../EngineFixture.h"
#include "Orvane/Shell/AppDelegate.h"
#include "Platform/Sim/SimMac.h"

namespace orvane::testing {

// The simulated Mac's files, with each line of the technical log recorded in the trace as
// "log <line>" (timestamp left out), so that the log's lines take their place among the
// platform calls.
class LogTracingFiles final : public platform::FileSystem {
 public:
  LogTracingFiles(platform::FileSystem& inner, sim::SimTrace& trace) : inner_(inner), trace_(trace) {}

  std::optional<std::filesystem::path> applicationSupportDirectory() const override {
    return inner_.applicationSupportDirectory();
  }
  std::filesystem::path temporaryDirectory() const override { return inner_.temporaryDirectory(); }
  bool createDirectories(const std::filesystem::path& path) override { return inner_.createDirectories(path); }
  bool exists(const std::filesystem::path& path) const override { return inner_.exists(path); }
  bool createEmptyFile(const std::filesystem::path& path) override { return inner_.createEmptyFile(path); }
  std::unique_ptr<platform::File> openReadWrite(const std::filesystem::path& path) override {
    auto file = inner_.openReadWrite(path);
    return file ? std::make_unique<TracingFile>(std::move(file), trace_) : nullptr;
  }
  std::optional<std::string> readAll(const std::filesystem::path& path) const override { return inner_.readAll(path); }
  bool replaceAtomically(const std::filesystem::path& path, std::string_view content,
                         std::filesystem::perms mode) override {
    return inner_.replaceAtomically(path, content, mode);
  }
  bool removeFile(const std::filesystem::path& path) override { return inner_.removeFile(path); }

 private:
  class TracingFile final : public platform::File {
   public:
    TracingFile(std::unique_ptr<platform::File> inner, sim::SimTrace& trace) : inner_(std::move(inner)), trace_(trace) {}
    std::optional<std::uint64_t> seekToEnd() override { return inner_->seekToEnd(); }
    bool seek(std::uint64_t offset) override { return inner_->seek(offset); }
    std::optional<std::string> readToEnd() override { return inner_->readToEnd(); }
    bool write(std::string_view bytes) override {
      static constexpr std::size_t kStamp = std::string_view("2025-03-01 14:07:09.512 ").size();
      std::size_t start = 0;
      while (start < bytes.size()) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        const std::string_view line = bytes.substr(start, end - start);
        trace_.record("log " + std::string(line.size() > kStamp ? line.substr(kStamp) : line));
        start = end + 1;
      }
      return inner_->write(bytes);
    }
    bool truncate(std::uint64_t length) override { return inner_->truncate(length); }
    bool close() override { return inner_->close(); }

   private:
    std::unique_ptr<platform::File> inner_;
    sim::SimTrace& trace_;
  };

  platform::FileSystem& inner_;
  sim::SimTrace& trace_;
};

// Keeps every request, traced as "http <method> <url>"; nothing goes on the wire.
class TracingHttp final : public platform::HttpClient {
 public:
  explicit TracingHttp(sim::SimTrace& trace) : trace_(trace) {}
  void send(platform::HttpRequest request, platform::HttpCompletion completion) override {
    trace_.record("http " + request.method + " " + request.url);
    requests.push_back(std::move(request));
    (void)completion;
  }
  std::vector<platform::HttpRequest> requests;

 private:
  sim::SimTrace& trace_;
};

// A portable Mac with its built-in panel (display 1) and a Pro Display XDR (display 3), booted an
// hour ago; the delegate is made when a test asks, so that the test can set the stage first.
// The engine is made at its place in start-up (traced as "test.engine"); usage events are
// recorded (and traced as "track <name>").
class StartUpTest : public ::testing::Test {
 protected:
  static constexpr const char* kHitBase = "https://hits.example.test";

  StartUpTest() {
    mac->setHttpClient(&http);
    builtIn = mac->addBuiltInXdr();
    pro = mac->addProDisplayXdr();
    bootedAgo(std::chrono::hours(1));
    mac->traceNotifications({std::string(notification_names::stopOrvane),
                             std::string(notification_names::applicationDidChangeScreenParameters)});
  }
  ~StartUpTest() override { delegate.reset(); }

  void bootedAgo(std::chrono::milliseconds uptime) { mac->system().setBootTime(mac->loop().now() - uptime); }
  platform::Preferences& defaults() { return mac->preferences().standard(); }

  AppDelegate& start() {
    delegate = std::make_unique<AppDelegate>(
        mac->platform(),
        AppDelegate::OrvaneMainFactory([this] {
          mac->trace().record("test.engine");
          engine = OrvaneMain::create(mac->platform(), EngineSeams{.analytics = &analytics});
          return engine;
        }),
        ShellSeams{.configureAnalytics = [this]() -> Analytics* { return &analytics; }, .hitCounterAddress = kHitBase});
    return *delegate;
  }
  // Start-up, then launching (will, then did finish).
  AppDelegate& startAndLaunch() {
    start();
    mac->application().finishLaunching(*delegate);
    return *delegate;
  }
  bool hasLogLine(const std::string& line) const {
    const auto lines = mac->trace().withPrefix("log " + line);
    return std::find(lines.begin(), lines.end(), "log " + line) != lines.end();
  }

  std::unique_ptr<sim::SimMac> mac = std::make_unique<sim::SimMac>();
  LogTracingFiles files{mac->files(), mac->trace()};
  ScopedTechnicalLogEnvironment logEnvironment{{&files, &mac->loop()}};
  TracingHttp http{mac->trace()};
  RecordingAnalytics analytics{mac->trace()};
  sim::SimScreenRef builtIn;
  sim::SimScreenRef pro;
  std::shared_ptr<OrvaneMain> engine;
  std::unique_ptr<AppDelegate> delegate;
};

}  // namespace orvane::testing
