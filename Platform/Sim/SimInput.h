#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/Input.h"
#include "Platform/Sim/SimHotKeyChain.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Platform/Sim/SimTrace.h"

namespace orvane::sim {

// The simulated Mac's input: the pointer, hot keys and system-defined events, driven by tests.
// Each hot key is registered with the system under an identifier of its own, and its presses
// and releases walk the system's handler chains (SimHotKeyChain.h) with it, where the hot key's
// handler and the release observers sit, newest first. Main loop only.
class SimInput final : public platform::Input {
 public:
  // The signature of the identifiers this input registers hot keys under; the number counts
  // registrations from 1.
  static constexpr std::uint32_t kHotKeySignature = 0x4F52564B;

  struct Registration {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
    HotKeyId id{};
  };

  SimInput(SimMainLoop& loop, SimTrace& trace);
  ~SimInput() override;
  SimInput(const SimInput&) = delete;
  SimInput& operator=(const SimInput&) = delete;

  // platform::Input
  platform::Point mouseLocation() const override { return mouse_; }
  platform::Observation registerHotKey(platform::Chord chord, platform::HotKeyHandler handler) override;
  platform::Observation observeHotKeyReleases(std::function<void()> handler) override;
  platform::Observation observeSystemDefinedEvents(
      std::function<void(const platform::SystemDefinedEvent&)> handler) override;

  // ---- Test controls ----
  void setMouseLocation(platform::Point p) { mouse_ = p; }

  // The user presses or releases a key combination. The hot key registered for it sends its
  // event down the pressed or released chain as a main-loop task. Returns how many hot keys
  // matched (0 or 1).
  int pressKey(std::uint32_t keyCode, std::uint32_t modifiers = 0);
  int releaseKey(std::uint32_t keyCode, std::uint32_t modifiers = 0);
  // A hot-key event whose identifier cannot be read (the read answers `status`): no hot key
  // hears it; the release observers hear a release.
  void sendUnreadableHotKeyEvent(bool pressed, HotKeyStatus status);
  // A system-defined event reaches the application: observers hear it as a main-loop task, and
  // the application's own handling always gets it (traced "event.forward systemDefined ...").
  void sendSystemDefined(platform::SystemDefinedEvent event);
  // Key combinations another application holds: registering them is refused.
  void refuseHotKey(std::uint32_t keyCode, std::uint32_t modifiers) { refused_.push_back({keyCode, modifiers}); }

  std::vector<Registration> registrations() const;
  bool isRegistered(std::uint32_t keyCode, std::uint32_t modifiers) const;
  // The final status of the last event that walked a chain: a press is consumed by its hot key
  // (kHotKeyHandled), a release goes on to every handler (kHotKeyNotHandled), an unreadable
  // event ends with its read's status.
  std::optional<HotKeyStatus> lastChainStatus() const { return lastStatus_; }

 private:
  struct State;
  int sendKey(bool pressed, std::uint32_t keyCode, std::uint32_t modifiers);
  void dispatch(bool pressed, HotKeyEvent event);

  SimMainLoop& loop_;
  SimTrace& trace_;
  std::shared_ptr<State> state_;
  platform::Point mouse_{};
  std::vector<platform::Chord> refused_;
  std::optional<HotKeyStatus> lastStatus_;
  platform::ObserverList<platform::SystemDefinedEvent> systemDefined_;
};

}  // namespace orvane::sim
