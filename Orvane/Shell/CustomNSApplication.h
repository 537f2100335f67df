#pragma once

#include <cstdint>
#include <optional>

#include "Platform/Platform.h"

namespace orvane {

// The application's look at every system-defined event it receives: a brightness key pressed
// on the keyboard posts one brightness step. The event always goes on to the application's own
// handling (observers cannot hold it back). Main loop only.
class CustomNSApplication {
 public:
  static constexpr std::int16_t kAuxiliaryControlButtons = 8;
  static constexpr std::uint32_t kBrightnessUpKeyType = 2;
  static constexpr std::uint32_t kBrightnessDownKeyType = 3;

  // An auxiliary control button: bits 16...31 of data1's low 32 bits are the key type; the key
  // is down when data1 & 0xFF00 is 0x0A00.
  struct AuxiliaryKey {
    std::uint32_t keyType = 0;
    bool pressed = false;
    friend bool operator==(const AuxiliaryKey&, const AuxiliaryKey&) = default;
  };
  // nullopt for any other subtype.
  static std::optional<AuxiliaryKey> decode(const platform::SystemDefinedEvent& event);

  // Starts watching the system-defined events.
  explicit CustomNSApplication(const platform::Platform& platform);
  CustomNSApplication(const CustomNSApplication&) = delete;
  CustomNSApplication& operator=(const CustomNSApplication&) = delete;

  void sendEvent(const platform::SystemDefinedEvent& event);
  // A pressed brightness-up key posts +1, brightness-down -1; releases and other keys nothing.
  void postSystemBrightnessChange(std::uint32_t keyType, bool pressed);

 private:
  platform::NotificationCenter& center_;
  platform::Observation events_;
};

}  // namespace orvane
