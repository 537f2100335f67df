#include "Tallymere/Bucketing.h"

#include <openssl/evp.h>

#include <array>

namespace tallymere {

std::optional<std::uint64_t> bucketHash(std::string_view experimentId, std::string_view userId) {
  std::string text;
  text.reserve(experimentId.size() + 1 + userId.size());
  text.append(experimentId).append(1, ':').append(userId);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 || length < 8)
    return std::nullopt;
  std::uint64_t hash = 0;
  for (std::size_t i = 0; i < 8; ++i) hash = (hash << 8) | digest[i];
  return hash;
}

std::optional<std::string> bucketVariant(std::string_view experimentId, std::string_view userId,
                                         const std::vector<std::string>& variants) {
  if (variants.empty()) return std::nullopt;
  const auto hash = bucketHash(experimentId, userId);
  if (!hash) return std::nullopt;
  return variants[*hash % variants.size()];
}

}  // namespace tallymere
