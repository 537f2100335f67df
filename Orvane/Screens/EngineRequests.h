#pragma once

#include <memory>
#include <utility>

namespace orvane {

class OrvaneMain;

// What the onboarding screens ask of the engine: switch the boost on for the first time, and
// follow the menu, the keys, display changes and stop and restart requests from then on.
class EngineRequests {
 public:
  virtual ~EngineRequests() = default;
  virtual void requestEnable(bool onboarding) = 0;
  virtual void registerObservers() = 0;
};

// The requests made of the engine itself, held weakly: once the engine is gone they do nothing.
class OrvaneMainRequests final : public EngineRequests {
 public:
  explicit OrvaneMainRequests(std::weak_ptr<OrvaneMain> engine) : engine_(std::move(engine)) {}
  void requestEnable(bool onboarding) override;
  void registerObservers() override;

 private:
  std::weak_ptr<OrvaneMain> engine_;
};

}  // namespace orvane
