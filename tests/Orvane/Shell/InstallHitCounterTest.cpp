/*
 * Tests the counter that reports a new install with one HTTP GET. The address joins a base, a
 * fixed path, the event name and an install source. The source is taken from stored defaults
 * before the bundle's info. No address is made when the base is not a usable address. A recording
 * client keeps every request and its completion, so tests can check what would be sent and answer
 * later. sendFirstInstallHitOnce also stores a flag so later start-ups send nothing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../SimLogFixture.h"
#include "Orvane/Shell/InstallHitCounter.h"

namespace orvane::testing {
namespace {

// Keeps every request and its completion; nothing goes on the wire.
class RecordingHttp final : public platform::HttpClient {
 public:
  // Nothing answers here. A test calls the kept completion itself when it wants a reply.
  void send(platform::HttpRequest request, platform::HttpCompletion completion) override {
    requests.push_back(std::move(request));
    completions.push_back(std::move(completion));
  }
  std::vector<platform::HttpRequest> requests;
  std::vector<platform::HttpCompletion> completions;
};

constexpr const char* kBase = "https://hits.example.test";

class InstallHitCounterTest : public SimLogTest {
 protected:
  platform::Preferences& defaults() { return mac->preferences().standard(); }
  // Each call builds a fresh counter over the same defaults, bundle and client, as a new start-up
  // would.
  InstallHitCounter counter(std::string base = kBase) {
    return InstallHitCounter(defaults(), mac->bundle(), http, std::move(base));
  }
  RecordingHttp http;
};

TEST_F(InstallHitCounterTest, HitAddresses) {
  struct Case {
    const char* name;
    std::string base;
    std::optional<platform::PrefValue> stored;
    std::optional<std::string> bundled;
    std::optional<std::string> url;
  };
  // The source is appended straight after the event name, with no separator.
  const std::string path = std::string(kBase) + "/hit/com.quillmoss.orvane/newInstall";
  // A stored value that is not text gives an empty source instead of falling back to the bundle.
  // Reserved and control characters are percent-encoded, "/" becoming %2F, and each UTF-8 byte is
  // encoded on its own.
  const std::vector<Case> cases = {
      {"no source anywhere", kBase, std::nullopt, std::nullopt, path},
      {"the bundle's source", kBase, std::nullopt, "site", path + "site"},
      {"a stored source wins", kBase, platform::PrefValue{std::string("website")}, "site", path + "website"},
      {"a stored number is empty", kBase, platform::PrefValue{std::int64_t{42}}, "site", path},
      {"hostile characters stay in the segment", kBase, platform::PrefValue{std::string("a/b?c#d e%f\n")},
       std::nullopt, path + "a%2Fb%3Fc%23d%20e%25f%0A"},
      {"non-ASCII text", kBase, platform::PrefValue{std::string("caf\xC3\xA9")}, std::nullopt, path + "caf%C3%A9"},
      {"a base with a trailing slash", std::string(kBase) + "/", std::nullopt, "site", path + "site"},
      {"no base", "", std::nullopt, "site", std::nullopt},
      {"a base that is not an address", "hits example", std::nullopt, "site", std::nullopt},
      {"a base without a host", "https:///x", std::nullopt, "site", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The stored source is removed first so no case inherits the previous one.
    defaults().remove("appInstallSource");
    if (c.stored) defaults().set("appInstallSource", *c.stored);
    mac->bundle().setInfoString("appInstallSource", c.bundled);
    // An empty optional means no address. The last three cases expect this for an empty, malformed
    // or hostless base.
    EXPECT_EQ(counter(c.base).hitUrl(HitEvent::newInstall), c.url);
  }
}

TEST_F(InstallHitCounterTest, OneGetWithASixtySecondTimeoutAndNothingLogged) {
  mac->bundle().setInfoString("appInstallSource", "site");
  counter().sendInstallHit(HitEvent::newInstall);
  ASSERT_EQ(http.requests.size(), 1u);
  EXPECT_EQ(http.requests[0].method, "GET");
  EXPECT_EQ(http.requests[0].url, std::string(kBase) + "/hit/com.quillmoss.orvane/newInstallsite");
  EXPECT_EQ(http.requests[0].timeout, std::chrono::seconds(60));
  EXPECT_TRUE(http.requests[0].headers.empty());
  EXPECT_TRUE(http.requests[0].body.empty());
  // Any answer is ignored.
  http.completions[0](platform::HttpError{platform::HttpError::Kind::Transport, "no network"});

  // Without a base address nothing is sent.
  counter("").sendInstallHit(HitEvent::newInstall);
  // An empty base sends nothing, so the count stays at one.
  EXPECT_EQ(http.requests.size(), 1u);
  EXPECT_EQ(logText(), "");
}

TEST_F(InstallHitCounterTest, SentOnceAcrossStartUpsEvenWhenItFails) {
  counter().sendFirstInstallHitOnce();
  ASSERT_EQ(http.requests.size(), 1u);
  // Marked sent at once, before any answer, and a failure changes nothing.
  EXPECT_EQ(defaults().exactBool("newInstallSent"), true);
  http.completions[0](platform::HttpError{platform::HttpError::Kind::Timeout, "timed out"});

  // The next start-up.
  counter().sendFirstInstallHitOnce();
  EXPECT_EQ(http.requests.size(), 1u);

  // A stored false counts as sent, too.
  defaults().set("newInstallSent", false);
  // Any stored value of the flag, even false, stops a new send.
  counter().sendFirstInstallHitOnce();
  EXPECT_EQ(http.requests.size(), 1u);

  // Without a base address the hit is lost, but still counted as sent: no retry at every launch.
  defaults().remove("newInstallSent");
  counter("").sendFirstInstallHitOnce();
  EXPECT_EQ(http.requests.size(), 1u);
  // The flag is set though no request went out, so the hit is never retried.
  EXPECT_EQ(defaults().exactBool("newInstallSent"), true);
}

}  // namespace
}  // namespace orvane::testing
