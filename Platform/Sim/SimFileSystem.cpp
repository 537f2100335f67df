/*
 * Gives the simulated Mac a throwaway folder of real files. The constructor makes a uniquely named
 * folder under the system temporary directory, with "Library/Application Support" and "tmp" inside
 * it. The directory queries answer paths under that folder, and the destructor deletes the whole
 * tree. Every other file call goes to the wrapped file service.
 */
#include "Platform/Sim/SimFileSystem.h"

#include <atomic>
#include <random>
#include <string>
#include <system_error>

namespace orvane::sim {

namespace {

std::filesystem::path makePrivateFolder() {
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  const auto base = std::filesystem::temp_directory_path(ec);
  const auto parent = ec ? std::filesystem::path("/tmp") : base;
  std::random_device random;
  for (;;) {
    // The counter keeps names from two objects in one process apart even if the random source
    // repeats a number.
    const auto name = "orvane-sim-" + std::to_string(random()) + "-" + std::to_string(counter++);
    // create_directory reports false for a folder that already exists: try another name.
    if (std::filesystem::create_directory(parent / name, ec)) return parent / name;
    if (ec) return parent / name;  // unusable; the file calls will fail and say so
  }
}

}  // namespace

SimFileSystem::SimFileSystem(std::unique_ptr<platform::FileSystem> inner)
    : inner_(std::move(inner)), root_(makePrivateFolder()) {
  std::error_code ec;
  std::filesystem::create_directories(root_ / "Library" / "Application Support", ec);
  std::filesystem::create_directories(root_ / "tmp", ec);
}

SimFileSystem::~SimFileSystem() {
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::optional<std::filesystem::path> SimFileSystem::applicationSupportDirectory() const {
  if (!appSupportAvailable_) return std::nullopt;
  return root_ / "Library" / "Application Support";
}

}  // namespace orvane::sim
