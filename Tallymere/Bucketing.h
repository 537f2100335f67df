#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallymere {

// The deterministic local assignment of a user to an experiment's variant: the first eight
// bytes, big-endian, of SHA-256 over "<experiment id>:<user id>" (UTF-8).
std::uint64_t bucketHash(std::string_view experimentId, std::string_view userId);

// The variant at bucketHash modulo the number of variants; none for an empty list.
std::optional<std::string> bucketVariant(std::string_view experimentId, std::string_view userId,
                                         const std::vector<std::string>& variants);

}  // namespace tallymere
