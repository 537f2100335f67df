/*
 * Checks three settings types through their public factories: the defaults and clamping of
 * TLMConfiguration, how BaseURL parses and joins paths, and what ServiceSettings refuses.
 * settings() supplies the ServiceSettings that both TLMConfiguration constructors need.
 * fullConfiguration fills every argument of the long constructor, so one test can show that
 * exactly three numeric fields are clamped and every other field is kept as given.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Tallymere/TLMConfiguration.h"

namespace tallymere {
namespace {

// Calls value() without checking ok(), so these literals must stay an https URL and an identifier
// that ServiceSettingsTest shows to be accepted.
ServiceSettings settings() {
  return ServiceSettings::make("https://ingest.example.test", "tallymere-cpp").value();
}

TLMConfiguration fullConfiguration(std::int64_t maxBatchSize, double flushInterval,
                                   std::int64_t maxStoredEvents) {
  // The arguments are positional. After the bundle id come batch size, interval and stored cap,
  // then debug logging, lifecycle tracking and existing installation, an empty context provider,
  // the wrapper name and version, the mode, one local experiment, and finally optedOutByDefault
  // and collectDeviceProperties.
  return TLMConfiguration("key", settings(), "staging", "com.example.app", maxBatchSize, flushInterval,
                          maxStoredEvents, true, false, true, {}, "wrapper", "1.2", TLMExperimentMode::local,
                          {{"e1", "Exp", {"a", "b"}}}, true, false);
}

// Only the key and settings are given, so every other field shows its default. The base URL is
// taken from the settings.
TEST(TLMConfigurationTest, KeyAloneTakesEveryDefault) {
  const TLMConfiguration c("phc_key", settings());
  EXPECT_EQ(c.apiKey(), "phc_key");
  EXPECT_EQ(c.baseURL().text(), "https://ingest.example.test");
  EXPECT_EQ(c.environment, "production");
  EXPECT_FALSE(c.bundleId);
  EXPECT_EQ(c.maxBatchSize, 100);
  EXPECT_EQ(c.flushInterval, 30.0);
  EXPECT_EQ(c.maxStoredEvents, 10000);
  EXPECT_FALSE(c.enableDebugLogging);
  EXPECT_TRUE(c.trackAppLifecycleEvents);
  EXPECT_FALSE(c.existingInstallation);
  EXPECT_FALSE(c.contextProvider);
  EXPECT_FALSE(c.wrapperName);
  EXPECT_FALSE(c.wrapperVersion);
  EXPECT_EQ(c.experimentMode, TLMExperimentMode::server);
  EXPECT_TRUE(c.localExperiments.empty());
  EXPECT_FALSE(c.optedOutByDefault);
  EXPECT_TRUE(c.collectDeviceProperties);
}

TEST(TLMConfigurationTest, FullInitialiserClampsThreeFields) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::int64_t batch;
    double interval;
    std::int64_t stored;
    std::int64_t expectedBatch;
    double expectedInterval;
    std::int64_t expectedStored;
  };
  // The batch size is clamped to 1..1000, so 0 and -5 become 1 and 5000 becomes 1000. An interval
  // below 1, negative or NaN becomes 1.0, while 45.5 is kept. A stored cap below 100 becomes 100,
  // while 20000 is kept.
  const Case cases[] = {
      {0, 0.25, 50, 1, 1.0, 100},
      {-5, nan, 100, 1, 1.0, 100},
      {1000, 45.5, 20000, 1000, 45.5, 20000},
      {5000, -3, -1, 1000, 1.0, 100},
  };
  for (const auto& k : cases) {
    const auto c = fullConfiguration(k.batch, k.interval, k.stored);
    EXPECT_EQ(c.maxBatchSize, k.expectedBatch) << k.batch;
    // Exact double comparison works here because a clamped interval is exactly 1.0, and NaN only
    // ever appears on the input side.
    EXPECT_EQ(c.flushInterval, k.expectedInterval) << k.interval;
    EXPECT_EQ(c.maxStoredEvents, k.expectedStored) << k.stored;
  }
  // The other fields are stored as given.
  const auto c = fullConfiguration(10, 10, 1000);
  EXPECT_EQ(c.environment, "staging");
  EXPECT_EQ(c.bundleId, "com.example.app");
  EXPECT_TRUE(c.enableDebugLogging);
  EXPECT_FALSE(c.trackAppLifecycleEvents);
  EXPECT_TRUE(c.existingInstallation);
  EXPECT_EQ(c.wrapperName, "wrapper");
  EXPECT_EQ(c.wrapperVersion, "1.2");
  EXPECT_EQ(c.experimentMode, TLMExperimentMode::local);
  ASSERT_EQ(c.localExperiments.size(), 1u);
  EXPECT_EQ(c.localExperiments[0].variants, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(c.optedOutByDefault);
  EXPECT_FALSE(c.collectDeviceProperties);
}

TEST(BaseURLTest, AcceptsHttpsAndLoopbackHttpOnly) {
  struct Case {
    const char* text;
    const char* canonical;  // nullptr: refused
  };
  // The canonical text lowercases the scheme and host and keeps the port and any trailing path
  // slash. Plain http is accepted only for loopback hosts: 127.x.x.x, localhost and [::1].
  // Loopback-looking prefixes of longer names are refused.
  const Case cases[] = {
      {"https://ingest.example.test", "https://ingest.example.test"},
      {"HTTPS://Ingest.Example.TEST:8443", "https://ingest.example.test:8443"},
      {"https://ingest.example.test/base/", "https://ingest.example.test/base/"},
      {"http://127.0.0.1:5000", "http://127.0.0.1:5000"},
      {"http://127.8.9.10", "http://127.8.9.10"},
      {"http://localhost:80", "http://localhost:80"},
      {"http://[::1]:9000", "http://[::1]:9000"},
      {"https://[2001:db8::1]", "https://[2001:db8::1]"},
      // The key would travel in the clear.
      {"http://ingest.example.test", nullptr},
      {"http://128.0.0.1", nullptr},
      {"http://127.0.0.1.example.test", nullptr},
      {"http://localhost.example.test", nullptr},
      // Not an absolute URL of a host.
      {"", nullptr},
      {"ingest.example.test", nullptr},
      {"ftp://ingest.example.test", nullptr},
      {"https://", nullptr},
      {"https://:443", nullptr},
      {"https://user:pw@ingest.example.test", nullptr},
      {"https://ingest.example.test?x=1", nullptr},
      {"https://ingest.example.test/#f", nullptr},
      {"https://ingest.example.test:0", nullptr},
      {"https://ingest.example.test:65536", nullptr},
      {"https://ingest.example.test:12a", nullptr},
      {"https://ingest example.test", nullptr},
      {"https://ingest.example.test/a b", nullptr},
      {" https://ingest.example.test", nullptr},
  };
  for (const auto& k : cases) {
    // Returns a result holding either a value or an error text. The error is streamed into the
    // failure message so a wrong refusal shows its reason.
    const auto url = BaseURL::parse(k.text);
    if (k.canonical) {
      ASSERT_TRUE(url.ok()) << k.text << ": " << url.error();
      EXPECT_EQ(url.value().text(), k.canonical);
    } else {
      EXPECT_FALSE(url.ok()) << k.text;
    }
  }
}

TEST(BaseURLTest, AppendsPathComponentsWithOneSlash) {
  // The relative path is joined with exactly one slash, whether or not the base ends in one. A
  // base path such as /api is kept in front.
  EXPECT_EQ(BaseURL::parse("https://h.test").value().appendingPath("v1/events"), "https://h.test/v1/events");
  EXPECT_EQ(BaseURL::parse("https://h.test/").value().appendingPath("v1/events"), "https://h.test/v1/events");
  EXPECT_EQ(BaseURL::parse("https://h.test/api").value().appendingPath("v1/experiments/configs"),
            "https://h.test/api/v1/experiments/configs");
}

TEST(ServiceSettingsTest, EverySettingIsRequired) {
  // An empty URL or an empty identifier reports "not configured". An identifier with a space and
  // capitals is refused, and so is a plain-http non-loopback URL.
  EXPECT_NE(ServiceSettings::make("", "tallymere-cpp").error().find("not configured"), std::string::npos);
  EXPECT_NE(ServiceSettings::make("https://h.test", "").error().find("not configured"), std::string::npos);
  EXPECT_FALSE(ServiceSettings::make("https://h.test", "Tallymere SDK").ok());
  EXPECT_FALSE(ServiceSettings::make("http://h.test", "tallymere-cpp").ok());
  const auto s = ServiceSettings::make("https://h.test", "tallymere-cpp");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.value().sdkIdentifier(), "tallymere-cpp");
}

}  // namespace
}  // namespace tallymere
