/*
 * Adapts the shell's registrar, application and battery to the panes' interfaces. It converts
 * between KeyChord and Shortcut by copying the two carbon fields each way.
 */
#include "Orvane/App/ScreenServices.h"

#include "Platform/Menu.h"

namespace orvane {

std::optional<KeyChord> ShellShortcutRegistry::shortcut(std::string_view name) const {
  const auto current = registrar_.shortcut(name);
  // An unset shortcut stays nullopt rather than becoming an empty chord.
  if (!current) return std::nullopt;
  return KeyChord{current->carbonKeyCode, current->carbonModifiers};
}

void ShellShortcutRegistry::setShortcut(std::string_view name, std::optional<KeyChord> chord) {
  // A nullopt chord is passed on as nullopt, which clears the shortcut.
  registrar_.setShortcut(
      name,
      chord ? std::optional<Shortcut>(Shortcut{chord->carbonKeyCode, chord->carbonModifiers}) : std::nullopt);
}

std::string ShellShortcutRegistry::displayText(const KeyChord& chord) const {
  return platform::describeKeyEquivalent(
      registrar_.keyEquivalentOf(Shortcut{chord.carbonKeyCode, chord.carbonModifiers}));
}

platform::Observation ShellShortcutRegistry::observeChanges(std::function<void()> handler) {
  // The registrar reports the changed name; the pane's handler ignores it.
  return registrar_.observeChanges([handler = std::move(handler)](std::string_view) { handler(); });
}

void PlatformActivation::orderFrontFirstWindow() {
  const auto windows = application_.windows();
  // With no windows this does nothing.
  if (!windows.empty()) windows.front()->makeKeyAndOrderFront();
}

BatteryProbeFactory batteryProbeFactory(const platform::Platform& platform) {
  // The platform is copied into the lambda, so each call builds a new probe over that copy.
  return [platform]() -> std::unique_ptr<BatteryProbe> {
    return std::make_unique<BatteryMonitorProbe>(platform);
  };
}

}  // namespace orvane
