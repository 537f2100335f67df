#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform::desktop {

// What a later start of the program asks of the copy that runs: a plain start, or one of the
// Dock menu's items (the application entry's actions start the program with their argument).
enum class InstanceRequest { start, toggle, openMenu };

// The one line a later start sends over the single-instance socket, and the running copy's
// reading of it. The socket is outside input: the line is bounded and only the known words
// count, byte for byte.
//
//   argument        line
//   (none)          "start\n"
//   --toggle        "toggle\n"
//   --open-menu     "open-menu\n"
namespace instance_message {

// The longest line read, its newline included; a longer one is refused unread.
inline constexpr std::size_t kMaxLine = 32;

inline constexpr std::string_view kToggleArgument = "--toggle";
inline constexpr std::string_view kOpenMenuArgument = "--open-menu";

// The request a program argument asks for; nullopt for any other argument.
std::optional<InstanceRequest> fromArgument(std::string_view argument);
// The line that carries the request.
std::string line(InstanceRequest request);

// The reading of the bytes received so far on one connection.
struct Reading {
  enum class Status {
    incomplete,  // no newline yet, and room for one: read on
    request,     // a known word and its newline
    refused,     // anything else: the connection is dropped
  };
  Status status = Status::incomplete;
  InstanceRequest request = InstanceRequest::start;
  friend bool operator==(const Reading&, const Reading&) = default;
};
Reading read(std::string_view received);

}  // namespace instance_message
}  // namespace orvane::platform::desktop
