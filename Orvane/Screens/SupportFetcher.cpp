#include "Orvane/Screens/SupportFetcher.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <variant>

#include "Orvane/Screens/MarkdownText.h"
#include "Orvane/Screens/StyledText.h"
#include "Platform/Unicode.h"

namespace orvane {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

// A title as shown: at most `characters` user-perceived characters, then "…".
std::string cutTitle(std::string_view title, std::size_t characters = SupportFetcher::kMaxTitleCharacters) {
  const std::string_view kept = platform::firstCharacters(title, characters);
  if (kept.size() == title.size()) return std::string(title);
  return std::string(kept) + std::string(kEllipsis);
}

bool endsWithEllipsis(const StyledText& text) {
  return !text.empty() && text.back().text.ends_with(kEllipsis);
}

bool isHttps(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  return url.size() >= kScheme.size() &&
         std::equal(kScheme.begin(), kScheme.end(), url.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

std::shared_ptr<SupportFetcher> SupportFetcher::start(platform::MainLoop& main, platform::HttpClient& http,
                                                      const SupportSettings& settings) {
  std::shared_ptr<SupportFetcher> fetcher(new SupportFetcher(main, http));
  fetcher->fetchSupport(settings);
  return fetcher;
}

SupportFetcher::~SupportFetcher() = default;

void SupportFetcher::fetchSupport(const SupportSettings& settings) {
  const std::optional<std::string> url = settings.documentUrl();
  if (!url) {
    // Not configured: nothing to download, so say at once that there is nothing to show.
    retrievedSupport_ = true;
    return;
  }
  platform::HttpRequest request;
  request.method = "GET";
  request.url = *url;
  request.timeout = kTimeout;
  request.maxResponseBytes = kMaxDocumentBytes;
  // The completion runs on the client's thread. It decodes there and hands the fetcher over
  // to the main loop with the result, so the last reference is always dropped on the main
  // loop, never on the client's thread.
  http_.send(std::move(request),
             [self = shared_from_this(), requested = *url](platform::HttpResult result) mutable {
               Outcome outcome = interpret(result, requested);
               platform::MainLoop& main = self->main_;
               main.post([self = std::move(self), outcome = std::move(outcome)]() mutable {
                 self->publish(std::move(outcome));
               });
             });
}

SupportFetcher::Outcome SupportFetcher::interpret(const platform::HttpResult& result,
                                                  const std::string& requestedUrl) {
  const auto* response = std::get_if<platform::HttpResponse>(&result);
  if (!response) {
    // A document larger than the cap is no document the window can show.
    const auto* error = std::get_if<platform::HttpError>(&result);
    if (error && error->kind == platform::HttpError::Kind::ResponseTooLarge) return {Outcome::Kind::Undecodable, {}};
    return {};
  }
  if (response->status < 200 || response->status > 299) return {};
  // An empty body (a 204 too) is still an answer: it decodes to nothing, so the window shows
  // its empty state rather than loading forever.
  if (response->url != requestedUrl && !isHttps(response->url)) return {};
  auto document = SupportItems::decode(response->body);
  if (!document) return {Outcome::Kind::Undecodable, {}};
  Outcome outcome{Outcome::Kind::Decoded, document->faqSections.value_or(std::vector<FAQSection>{})};
  outcome.shown.reserve(outcome.sections.size());
  for (const FAQSection& section : outcome.sections) outcome.shown.push_back(shownSection(section));
  return outcome;
}

SupportFetcher::ShownSection SupportFetcher::shownSection(const FAQSection& section) {
  ShownSection shown;
  shown.title = cutTitle(section.title);
  std::size_t remaining = kMaxSectionCharacters;
  std::vector<StyledText> answers;
  for (const FAQItem& item : section.items) {
    if (shown.items.size() == kMaxSectionItems || remaining == 0) {
      // Entries left out: the last one shown says so.
      if (!answers.empty() && !endsWithEllipsis(answers.back())) appendEllipsis(answers.back());
      break;
    }
    std::string title = cutTitle(item.title, std::min(kMaxTitleCharacters, remaining));
    remaining -= std::min(remaining, platform::characterCount(title));
    // Only the beginning of a long answer is converted: the cut falls long before its end.
    const std::string_view source = platform::firstCharacters(item.text, kMaxAnswerSourceCharacters);
    bool cut = false;
    StyledText answer = truncatedText(markdownText(source), std::min(kMaxAnswerCharacters, remaining), &cut);
    if (!cut && source.size() < item.text.size()) appendEllipsis(answer);
    remaining -= std::min(remaining, platform::characterCount(plainText(answer)));
    shown.items.push_back({item.id, std::move(title), {}});
    answers.push_back(std::move(answer));
  }
  for (std::size_t i = 0; i < answers.size(); ++i) shown.items[i].html = toSafeHtml(answers[i]);
  return shown;
}

void SupportFetcher::publish(Outcome outcome) {
  fetchEnded_ = true;
  switch (outcome.kind) {
    case Outcome::Kind::KeepLoading:
      published_.notify();
      return;
    case Outcome::Kind::Decoded:
      faqSections_ = std::move(outcome.sections);
      shownSections_ = std::move(outcome.shown);
      published_.notify();
      [[fallthrough]];
    case Outcome::Kind::Undecodable:
      retrievedSupport_ = true;
      published_.notify();
      return;
  }
}

}  // namespace orvane
