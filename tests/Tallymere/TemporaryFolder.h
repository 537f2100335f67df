/*
 * Creates a uniquely named folder in the system temporary directory when constructed and deletes
 * it with all its contents when destroyed; write() puts text files under it.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace tallymere::testing {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it at the end.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("tallymere-test-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TemporaryFolder() {
    // Removal errors are swallowed so that the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  void write(const std::filesystem::path& relative, const std::string& text) const {
    std::filesystem::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative, std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tallymere::testing
