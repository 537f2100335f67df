/*
 * Decodes each system-defined event as an auxiliary control button and posts one brightness step
 * per press of a brightness key.
 */
#include "Orvane/Shell/CustomNSApplication.h"

#include "Orvane/Shell/BrightnessHotKeys.h"

namespace orvane {

std::optional<CustomNSApplication::AuxiliaryKey> CustomNSApplication::decode(
    const platform::SystemDefinedEvent& event) {
  if (event.subtype != kAuxiliaryControlButtons) return std::nullopt;
  const auto data1 = static_cast<std::uint64_t>(event.data1);
  const auto low = static_cast<std::uint32_t>(data1 & 0xFFFFFFFFu);
  // Example: data1 0x00020A00 gives key type 0x0002, brightness up, and pressed, since data1 &
  // 0xFF00 is 0x0A00; bits above the low 32 are dropped before the shift.
  return AuxiliaryKey{low >> 16, (data1 & 0xFF00u) == 0x0A00u};
}

CustomNSApplication::CustomNSApplication(const platform::Platform& platform)
    : center_(platform.center),
      events_(platform.input.observeSystemDefinedEvents(
          [this](const platform::SystemDefinedEvent& event) { sendEvent(event); })) {}

void CustomNSApplication::sendEvent(const platform::SystemDefinedEvent& event) {
  if (const auto key = decode(event)) postSystemBrightnessChange(key->keyType, key->pressed);
}

void CustomNSApplication::postSystemBrightnessChange(std::uint32_t keyType, bool pressed) {
  if (!pressed) return;
  if (keyType == kBrightnessUpKeyType) {
    postBrightnessStep(center_, 1);
  } else if (keyType == kBrightnessDownKeyType) {
    postBrightnessStep(center_, -1);
  }
}

}  // namespace orvane
