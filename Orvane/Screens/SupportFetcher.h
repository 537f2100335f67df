#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "Orvane/Screens/ChangeSignal.h"
#include "Orvane/Screens/SupportItems.h"
#include "Orvane/Screens/SupportSettings.h"
#include "Platform/Http.h"
#include "Platform/MainLoop.h"
#include "Platform/Observation.h"

namespace orvane {

// Downloads the support FAQ once and publishes its sections for the Support window. Lives on
// the main loop; the download's completion keeps the fetcher alive until it has run, so a
// fetcher whose window closed meanwhile finishes quietly.
//
// Outcomes: a transport failure, a status outside 200-299
// or a redirect to anything but https publishes nothing (the window keeps loading); a body (empty too)
// that is not a decodable document, or is larger than kMaxDocumentBytes, publishes
// `retrievedSupport` alone (empty state); a document publishes `faqSections` and then
// `retrievedSupport`. Without a configured host no request is made and the empty state is
// published at once. Nothing is logged.
class SupportFetcher : public std::enable_shared_from_this<SupportFetcher> {
 public:
  static constexpr std::size_t kMaxDocumentBytes = 4u << 20;
  static constexpr std::chrono::seconds kTimeout{60};

  // Made and started at once.
  static std::shared_ptr<SupportFetcher> start(platform::MainLoop& main, platform::HttpClient& http,
                                               const SupportSettings& settings);
  ~SupportFetcher();
  SupportFetcher(const SupportFetcher&) = delete;
  SupportFetcher& operator=(const SupportFetcher&) = delete;

  const std::vector<FAQSection>& faqSections() const { return faqSections_; }
  bool retrievedSupport() const { return retrievedSupport_; }
  // Called after each published change, on the main loop.
  platform::Observation observePublished(std::function<void()> handler) {
    return published_.observe(std::move(handler));
  }

  // What a response means for the window (exposed for the decoder table in tests).
  struct Outcome {
    enum class Kind { KeepLoading, Undecodable, Decoded };
    Kind kind = Kind::KeepLoading;
    std::vector<FAQSection> sections;
  };
  static Outcome interpret(const platform::HttpResult& result, const std::string& requestedUrl);

 private:
  SupportFetcher(platform::MainLoop& main, platform::HttpClient& http) : main_(main), http_(http) {}
  void fetchSupport(const SupportSettings& settings);
  void publish(Outcome outcome);

  platform::MainLoop& main_;
  platform::HttpClient& http_;
  std::vector<FAQSection> faqSections_;
  bool retrievedSupport_ = false;
  ChangeSignal published_;
};

}  // namespace orvane
