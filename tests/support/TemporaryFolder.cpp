/*
 * Creates a uniquely named folder under $TMPDIR, or /tmp when that is unset or empty, and removes
 * its whole tree on destruction.
 */
#include "TemporaryFolder.h"

#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace orvane::testing {

TemporaryFolder::TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path base = (tmp != nullptr && tmp[0] != '\0') ? tmp : "/tmp";
  std::string name = (base / "orvane-test-XXXXXX").string();
  // mkdtemp replaces the X's in name itself, so name then holds the created path.
  if (::mkdtemp(name.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary folder under " + base.string());
  path_ = name;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace orvane::testing
