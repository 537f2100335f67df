/*
 * Maps program arguments to requests, requests to the newline-ended line a later start sends, and
 * received bytes back to a request; line and read share one word table, so the two ends agree.
 */
#include "Platform/Desktop/Linux/SingleInstanceMessage.h"

#include <array>
#include <utility>

namespace orvane::platform::desktop::instance_message {

namespace {

constexpr std::array<std::pair<std::string_view, InstanceRequest>, 3> kWords = {{
    {"start", InstanceRequest::start},
    {"toggle", InstanceRequest::toggle},
    {"open-menu", InstanceRequest::openMenu},
}};

}  // namespace

// Only the two option arguments map to a request; any other text, "start" included, gives nullopt.
std::optional<InstanceRequest> fromArgument(std::string_view argument) {
  if (argument == kToggleArgument) return InstanceRequest::toggle;
  if (argument == kOpenMenuArgument) return InstanceRequest::openMenu;
  return std::nullopt;
}

std::string line(InstanceRequest request) {
  for (const auto& [word, known] : kWords) {
    if (known == request) return std::string(word) + "\n";
  }
  return "start\n";
}

Reading read(std::string_view received) {
  const std::size_t end = received.find('\n');
  if (end == std::string_view::npos) {
    // With kMaxLine 32, 31 bytes without a newline still wait for more, but 32 are refused: the
    // newline could no longer fit.
    return {received.size() < kMaxLine ? Reading::Status::incomplete : Reading::Status::refused};
  }
  // end is the newline's index, so end 31 is a 32-byte line and still read, while end 32 is
  // refused.
  if (end >= kMaxLine) return {Reading::Status::refused};
  const std::string_view word = received.substr(0, end);
  for (const auto& [known, request] : kWords) {
    // The match is exact and bytes after the newline are ignored, so "Toggle" or "toggle\r" is
    // refused.
    if (word == known) return {Reading::Status::request, request};
  }
  return {Reading::Status::refused};
}

}  // namespace orvane::platform::desktop::instance_message
