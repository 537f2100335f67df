#include "Orvane/App/TallymereAnalytics.h"
#include "Orvane/App/TallymereSetup.h"

#include <gtest/gtest.h>

#include "Platform/Sim/InMemoryPreferences.h"
#include "Platform/Sim/SimMac.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimSystem.h"
#include "Tallymere/InMemoryEventStorage.h"
#include "Tallymere/Tallymere.h"

namespace orvane {
namespace {

// The client asks for its experiments at construction; this service never answers.
class SilentService final : public tallymere::NetworkClientProtocol {
 public:
  void sendEvents(std::vector<tallymere::TLMEvent>, tallymere::TLMEventContext,
                  tallymere::SendEventsCompletion) override {}
  void fetchExperiments(std::string, std::optional<std::string>, tallymere::ExperimentsCompletion) override {}
  void fetchExperimentConfigs(tallymere::ExperimentConfigsCompletion) override {}
};

TEST(TallymereAnalytics, EngineEventsReachTheSharedClientAndAreDroppedWithoutOne) {
  TallymereAnalytics analytics;
  analytics.track("orvane_enable", {});  // no client: dropped, no crash

  auto loop = std::make_shared<sim::SimMainLoop>();
  auto storage = std::make_shared<tallymere::InMemoryEventStorage>(1000);
  tallymere::TallymereEnvironment env;
  env.preferences = std::make_shared<sim::InMemoryPreferences>();
  env.clock = loop;
  env.mainLoop = loop;
  env.host = std::make_shared<tallymere::MacHostInfo>(std::make_shared<sim::SimSystemInfo>(),
                                                      std::make_shared<sim::SimBundle>());
  env.storage = storage;
  // No HTTP client: nothing here reaches a flush (no timer runs, no batch fills), and the
  // experiments request goes nowhere.
  env.networkClient = std::make_shared<SilentService>();
  tallymere::TLMConfiguration configuration(
      "key", tallymere::ServiceSettings::make("https://a.example", "sdk").value());
  configuration.trackAppLifecycleEvents = false;
  tallymere::Tallymere::configure(configuration, env);

  analytics.track(
      "enable_orvne_problem",
      {{"reason", std::string("no screen")}, {"count", std::int64_t{2}}, {"ratio", 0.5f}, {"none", {}}});
  analytics.track("orvane_disable", {});
  const auto events = storage->fetchEvents(10);
  tallymere::Tallymere::shutdownShared();

  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name(), "enable_orvne_problem");
  const auto& props = *events[0].properties;
  EXPECT_EQ(props.at("reason"), tallymere::AnyCodable("no screen"));
  EXPECT_EQ(props.at("count"), tallymere::AnyCodable(2));
  EXPECT_EQ(props.at("ratio"), tallymere::AnyCodable(0.5));
  EXPECT_TRUE(props.at("none").isNull());
  EXPECT_EQ(events[1].name(), "orvane_disable");
  EXPECT_FALSE(events[1].properties->contains("reason"));
}


TEST(TallymereSetup, AClientExistsOnlyWithAProjectKeyAndAService) {
  sim::SimMac mac;
  // No key: no client.
  EXPECT_EQ(configureTallymere(mac.platform(), {}), nullptr);
  EXPECT_EQ(tallymere::Tallymere::shared(), nullptr);
  // A key but no service (this build has none): no client.
  if (!tallymere::ServiceSettings::fromBuild().ok()) {
    EXPECT_EQ(configureTallymere(mac.platform(), {.projectKey = "key"}), nullptr);
    EXPECT_EQ(tallymere::Tallymere::shared(), nullptr);
  }
  // Both: the shared client, reached through the returned sink. (A closed loopback port: the
  // experiments request fails at once.)
  const TallymereSetup setup{.projectKey = "key",
                             .service = tallymere::ServiceSettings::make("http://127.0.0.1:9", "sdk").value(),
                             .host = TallymereSetup::Host::simulatedMac};
  Analytics* analytics = configureTallymere(mac.platform(), setup);
  EXPECT_NE(analytics, nullptr);
  EXPECT_NE(tallymere::Tallymere::shared(), nullptr);
  tallymere::Tallymere::shutdownShared();
}

}  // namespace
}  // namespace orvane
