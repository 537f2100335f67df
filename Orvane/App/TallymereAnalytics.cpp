/*
 * Forwards the engine's usage events to the shared analytics client, turning each variant property
 * value into the client's codable value.
 */
#include "Orvane/App/TallymereAnalytics.h"

#include <optional>
#include <type_traits>
#include <variant>

#include "Tallymere/Tallymere.h"

namespace orvane {

tallymere::Properties TallymereAnalytics::convert(const AnalyticsProperties& properties) {
  tallymere::Properties out;
  for (const auto& [key, value] : properties) {
    out.emplace(key, std::visit(
                         [](const auto& v) -> tallymere::AnyCodable {
                           using T = std::decay_t<decltype(v)>;
                           // An empty variant (std::monostate) is sent as null. Every other
                           // alternative converts to AnyCodable as it is.
                           if constexpr (std::is_same_v<T, std::monostate>) {
                             return nullptr;
                           } else {
                             return v;
                           }
                         },
                         value));
  }
  return out;
}

// The global client decides what happens to the event, including dropping it when no client is
// configured.
void TallymereAnalytics::track(std::string_view event, const AnalyticsProperties& properties) {
  // An event without properties is recorded without any of its own.
  tallymere::global::track(event, properties.empty() ? std::nullopt : std::optional(convert(properties)));
}

}  // namespace orvane
