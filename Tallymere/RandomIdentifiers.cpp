#include "Tallymere/RandomIdentifiers.h"

#include <array>
#include <cstdint>
#include <random>

namespace tallymere {

namespace {

// std::random_device reads the kernel's CSPRNG (getrandom) or the CPU's hardware source;
// bytes are drawn in blocks so that an identifier costs no system call of its own.
class SecureBytes {
 public:
  std::uint8_t next() {
    if (position_ == buffer_.size()) refill();
    return buffer_[position_++];
  }

 private:
  void refill() {
    for (std::size_t i = 0; i < buffer_.size(); i += 4) {
      const auto word = static_cast<std::uint32_t>(device_());
      buffer_[i] = static_cast<std::uint8_t>(word);
      buffer_[i + 1] = static_cast<std::uint8_t>(word >> 8);
      buffer_[i + 2] = static_cast<std::uint8_t>(word >> 16);
      buffer_[i + 3] = static_cast<std::uint8_t>(word >> 24);
    }
    position_ = 0;
  }

  std::random_device device_;
  std::array<std::uint8_t, 256> buffer_{};
  std::size_t position_ = buffer_.size();
};

}  // namespace

std::string randomUUIDString() {
  thread_local SecureBytes source;
  std::array<std::uint8_t, 16> b{};
  for (auto& byte : b) byte = source.next();
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant

  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[b[i] >> 4];
    text += kHex[b[i] & 0x0F];
  }
  return text;
}

}  // namespace tallymere
