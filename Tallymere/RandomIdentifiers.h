#pragma once

#include <string>

namespace tallymere {

// A new random (version 4) UUID in canonical upper-case form: 36 characters, 8-4-4-4-12.
// Drawn from the system's cryptographically secure source.
std::string randomUUIDString();

}  // namespace tallymere
