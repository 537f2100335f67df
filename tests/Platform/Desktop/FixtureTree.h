#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace orvane::test {

// Writes a file of a fixture tree (a fake /sys), creating its folders; replaces it in place, as
// the kernel changes an attribute.
inline void writeFixtureFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::trunc) << text;
}

}  // namespace orvane::test
