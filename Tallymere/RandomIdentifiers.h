#pragma once

#include <cstddef>
#include <string>

namespace tallymere {

// A new random (version 4) UUID in canonical upper-case form: 36 characters, 8-4-4-4-12.
// Drawn from the system's cryptographically secure source.
std::string randomUUIDString();

// `length` characters drawn uniformly from 0-9 and a-z, from the same source.
std::string randomIdString(std::size_t length);

}  // namespace tallymere
