/*
 * Hashes an experiment id and user id pair with SHA-256 and picks a variant from the result.
 */
#include "Tallymere/Bucketing.h"

#include <sha2.h>

#include <array>

namespace tallymere {

std::uint64_t bucketHash(std::string_view experimentId, std::string_view userId) {
  std::string text;
  text.reserve(experimentId.size() + 1 + userId.size());
  text.append(experimentId).append(1, ':').append(userId);
  SHA2_CTX context;
  SHA256Init(&context);
  SHA256Update(&context, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
  SHA256Final(digest.data(), &context);
  std::uint64_t hash = 0;
  // Folds the first eight digest bytes big-endian: bytes 01 02 … 08 give 0x0102030405060708.
  for (std::size_t i = 0; i < 8; ++i) hash = (hash << 8) | digest[i];
  return hash;
}

std::optional<std::string> bucketVariant(std::string_view experimentId, std::string_view userId,
                                         const std::vector<std::string>& variants) {
  if (variants.empty()) return std::nullopt;
  // The same ids always give the same variant; with 3 variants a hash of 10 picks index 1.
  return variants[bucketHash(experimentId, userId) % variants.size()];
}

}  // namespace tallymere
