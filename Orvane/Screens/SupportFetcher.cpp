#include "Orvane/Screens/SupportFetcher.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <variant>

namespace orvane {
namespace {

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
  return {Outcome::Kind::Decoded, document->faqSections.value_or(std::vector<FAQSection>{})};
}

void SupportFetcher::publish(Outcome outcome) {
  switch (outcome.kind) {
    case Outcome::Kind::KeepLoading:
      return;
    case Outcome::Kind::Decoded:
      faqSections_ = std::move(outcome.sections);
      published_.notify();
      [[fallthrough]];
    case Outcome::Kind::Undecodable:
      retrievedSupport_ = true;
      published_.notify();
      return;
  }
}

}  // namespace orvane
