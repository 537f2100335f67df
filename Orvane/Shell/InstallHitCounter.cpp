#include "Orvane/Shell/InstallHitCounter.h"

#include <chrono>

#include "Orvane/Engine/PreferenceKeys.h"
#include "Platform/Http.h"

namespace orvane {

namespace {

constexpr std::string_view kHitPath = "/hit/com.quillmoss.orvane/";

// "scheme://host…" with a scheme of letters, digits, '+', '-', '.', a host, and no white space
// or control characters anywhere.
bool isAbsoluteUrl(std::string_view url) {
  for (const char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  const auto separator = url.find("://");
  if (separator == std::string_view::npos || separator == 0) return false;
  const auto scheme = url.substr(0, separator);
  const auto isAlpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!isAlpha(scheme.front())) return false;
  for (const char c : scheme) {
    if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  const auto rest = url.substr(separator + 3);
  return !rest.empty() && rest.find_first_of("/?#") != 0;
}

}  // namespace

std::string_view hitEventText(HitEvent event) {
  switch (event) {
    case HitEvent::newInstall: return "newInstall";
  }
  return "";
}

std::string InstallHitCounter::installSource() const {
  if (auto stored = standard_.object(preference_keys::appInstallSource.name)) {
    if (const auto* text = std::get_if<std::string>(&*stored)) return *text;
    return "";
  }
  // The bundle's property-list key has the same name.
  return bundle_.infoString(preference_keys::appInstallSource.name).value_or("");
}

std::optional<std::string> InstallHitCounter::hitUrl(HitEvent event) const {
  std::string_view base = baseAddress_;
  // A base given with a trailing slash still names the same service.
  while (base.ends_with('/')) base.remove_suffix(1);
  if (!isAbsoluteUrl(base)) return std::nullopt;
  std::string url(base);
  url += kHitPath;
  url += hitEventText(event);
  // Joined without a separator, as the service counts it ("newInstallsite").
  url += platform::percentEncoded(installSource());
  return url;
}

void InstallHitCounter::sendInstallHit(HitEvent event) {
  const auto url = hitUrl(event);
  if (!url) return;
  platform::HttpRequest request;
  request.method = "GET";
  request.url = *url;
  request.timeout = std::chrono::seconds(60);
  http_.send(std::move(request), [](platform::HttpResult) {});
}

void InstallHitCounter::sendFirstInstallHitOnce() {
  if (standard_.object(preference_keys::newInstallSent.name)) return;
  sendInstallHit(HitEvent::newInstall);
  standard_.set(preference_keys::newInstallSent.name, true);
}

}  // namespace orvane
