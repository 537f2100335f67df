#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/Input.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimTrace.h"

namespace orvane::sim {

// The simulated Mac's input: the pointer, hot keys and system-defined events, driven by tests.
// Main loop only.
class SimInput final : public platform::Input {
 public:
  struct Registration {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
    platform::HotKeyId id{};
  };

  SimInput(SimMainLoop& loop, SimTrace& trace);
  ~SimInput() override;
  SimInput(const SimInput&) = delete;
  SimInput& operator=(const SimInput&) = delete;

  // platform::Input
  platform::Point mouseLocation() const override { return mouse_; }
  platform::Observation registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                       platform::HotKeyId id) override;
  platform::Observation observeHotKeyPressed(platform::HotKeyHandler handler) override;
  platform::Observation observeHotKeyReleased(platform::HotKeyHandler handler) override;
  platform::Observation observeSystemDefinedEvents(
      std::function<void(const platform::SystemDefinedEvent&)> handler) override;

  // ---- Test controls ----
  void setMouseLocation(platform::Point p) { mouse_ = p; }

  // The user presses or releases a key combination. Each hot key registered for it sends its
  // event down the pressed or released chain, one main-loop task per hot key. Returns how many
  // hot keys matched.
  int pressKey(std::uint32_t keyCode, std::uint32_t modifiers = 0);
  int releaseKey(std::uint32_t keyCode, std::uint32_t modifiers = 0);
  // A hot-key event whose identifier cannot be read (the read answers `status`).
  void sendUnreadableHotKeyEvent(bool pressed, platform::HotKeyStatus status);
  // A system-defined event reaches the application: observers hear it as a main-loop task, and
  // the application's own handling always gets it (traced "event.forward systemDefined ...").
  void sendSystemDefined(platform::SystemDefinedEvent event);
  // Key combinations another application holds: registering them is refused.
  void refuseHotKey(std::uint32_t keyCode, std::uint32_t modifiers) { refused_.push_back({keyCode, modifiers, {}}); }

  std::vector<Registration> registrations() const;
  bool isRegistered(std::uint32_t keyCode, std::uint32_t modifiers) const;
  // The final status of the last event that walked a chain.
  std::optional<platform::HotKeyStatus> lastChainStatus() const { return lastStatus_; }

 private:
  struct State;
  int sendKey(bool pressed, std::uint32_t keyCode, std::uint32_t modifiers);
  void dispatch(bool pressed, platform::HotKeyEvent event);

  SimMainLoop& loop_;
  SimTrace& trace_;
  std::shared_ptr<State> state_;
  platform::Point mouse_{};
  std::vector<Registration> refused_;
  std::optional<platform::HotKeyStatus> lastStatus_;
  platform::ObserverList<platform::SystemDefinedEvent> systemDefined_;
};

}  // namespace orvane::sim
