#include "Platform/Desktop/Linux/ProcessMemory.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using orvane::platform::desktop::ProcessMemory;

namespace {

// The code of a library loaded later is unmapped, and runs as before at its next call (its
// pages come back from the file); what was loaded before is kept.
TEST(ProcessMemory, GivesBackTheCodeOfLibrariesLoadedSinceAndTheyStillRun) {
  const auto before = ProcessMemory::loadedObjects();
  EXPECT_EQ(ProcessMemory::giveBack(before), 0u);

  void* const library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  using Version = const char* (*)();
  auto version = reinterpret_cast<Version>(::dlsym(library, "curl_version"));
  ASSERT_NE(version, nullptr);
  const std::string first = version();
  if (before.contains("libcurl.so.4")) GTEST_SKIP() << "libcurl was loaded already";

  EXPECT_GT(ProcessMemory::giveBack(before), 0u);
  EXPECT_EQ(version(), first);
  // Left loaded, as the program leaves libcurl: unloading it would unmap the globals through
  // which its TLS and name-service libraries still reach what they allocated when loaded.
}

}  // namespace
