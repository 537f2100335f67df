/*
 * Equality for AnyCodable: values of different kinds differ; otherwise the held values compare
 * with their own ==.
 */
#include "Tallymere/AnyCodable.h"

namespace tallymere {

bool operator==(const AnyCodable& a, const AnyCodable& b) {
  if (a.value_.index() != b.value_.index()) return false;
  return std::visit(
      [&b](const auto& left) -> bool {
        using T = std::decay_t<decltype(left)>;
        // Even two identical unsupported values are unequal.
        if constexpr (std::is_same_v<T, UnsupportedValue>) {
          return false;
        } else {
          return left == std::get<T>(b.value_);
        }
      },
      a.value_);
}

}  // namespace tallymere
