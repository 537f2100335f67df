#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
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
// or a redirect to anything but https publishes nothing (the window keeps loading) but that the
// fetch ended; a body (empty too)
// that is not a decodable document, or is larger than kMaxDocumentBytes, publishes
// `retrievedSupport` alone (empty state); a document publishes `faqSections` and then
// `retrievedSupport`. Without a configured host no request is made and the empty state is
// published at once. Nothing is logged.
class SupportFetcher : public std::enable_shared_from_this<SupportFetcher> {
 public:
  static constexpr std::size_t kMaxDocumentBytes = 4u << 20;
  static constexpr std::chrono::seconds kTimeout{60};

  // What the window shows of a section, prepared where the document is decoded (off the main
  // loop): each text cut to a size no support page needs, with "…" where it was cut, so that
  // laying it out on the GUI thread stays quick whatever the server sent; answers as the safe
  // HTML of their Markdown. A section shows at most kMaxSectionItems entries and
  // kMaxSectionCharacters characters of titles and answers together; the rest is left out.
  struct ShownItem {
    std::int64_t id = 0;
    std::string title;
    std::string html;
    friend bool operator==(const ShownItem&, const ShownItem&) = default;
  };
  struct ShownSection {
    std::string title;
    std::vector<ShownItem> items;
    friend bool operator==(const ShownSection&, const ShownSection&) = default;
  };
  static constexpr std::size_t kMaxTitleCharacters = 200;
  static constexpr std::size_t kMaxAnswerCharacters = 4000;
  // How much of an answer's Markdown is converted: ample for kMaxAnswerCharacters of text.
  static constexpr std::size_t kMaxAnswerSourceCharacters = 8 * kMaxAnswerCharacters;
  static constexpr std::size_t kMaxSectionCharacters = 12000;
  static constexpr std::size_t kMaxSectionItems = 100;
  static ShownSection shownSection(const FAQSection& section);

  // Made and started at once.
  static std::shared_ptr<SupportFetcher> start(platform::MainLoop& main, platform::HttpClient& http,
                                               const SupportSettings& settings);
  ~SupportFetcher();
  SupportFetcher(const SupportFetcher&) = delete;
  SupportFetcher& operator=(const SupportFetcher&) = delete;

  const std::vector<FAQSection>& faqSections() const { return faqSections_; }
  // One per section of faqSections().
  const std::vector<ShownSection>& shownSections() const { return shownSections_; }
  bool retrievedSupport() const { return retrievedSupport_; }
  // The request has ended, whatever came of it: after a failure the window still shows its
  // loading state, but nothing will change it any more.
  bool fetchEnded() const { return fetchEnded_; }
  // Called after each published change, on the main loop.
  platform::Observation observePublished(std::function<void()> handler) {
    return published_.observe(std::move(handler));
  }

  // What a response means for the window (exposed for the decoder table in tests).
  struct Outcome {
    enum class Kind { KeepLoading, Undecodable, Decoded };
    Kind kind = Kind::KeepLoading;
    std::vector<FAQSection> sections;
    std::vector<ShownSection> shown = {};  // one per section
  };
  static Outcome interpret(const platform::HttpResult& result, const std::string& requestedUrl);

 private:
  SupportFetcher(platform::MainLoop& main, platform::HttpClient& http) : main_(main), http_(http) {}
  void fetchSupport(const SupportSettings& settings);
  void publish(Outcome outcome);

  platform::MainLoop& main_;
  platform::HttpClient& http_;
  std::vector<FAQSection> faqSections_;
  std::vector<ShownSection> shownSections_;
  bool retrievedSupport_ = false;
  bool fetchEnded_ = false;
  ChangeSignal published_;
};

}  // namespace orvane
