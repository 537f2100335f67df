#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "Platform/Files.h"
#include "Platform/Time.h"
#include "Tallymere/EventQueue.h"
#include "Tallymere/EventStorage.h"

namespace tallymere {

// The event queue mirrored to one JSON file, an array of events oldest first. The file is
// read once, by the first task, and rewritten whole after every change: atomically (a
// temporary file beside it, then a rename), readable by its owner only, since events may
// carry a user's e-mail address. Write failures are silent; the in-memory list carries on.
class FileEventStorage final : public EventStorage {
 public:
  // Without a file location: "Tallymere/events.json" in the user's application-support
  // folder, or in the temporary folder when the system names none.
  FileEventStorage(std::int64_t maxEvents, std::shared_ptr<orvane::platform::FileSystem> files,
                   std::shared_ptr<const orvane::platform::Clock> clock,
                   std::optional<std::filesystem::path> fileURL = std::nullopt);

  static std::filesystem::path defaultFileURL(const orvane::platform::FileSystem& files);

  const std::filesystem::path& fileURL() const { return fileURL_; }

  void store(TLMEvent event, StoreCompletion completion = {}) override;
  std::vector<TLMEvent> fetchEvents(std::int64_t limit) override;
  void removeEvents(const std::vector<TLMEvent>& events) override;
  std::int64_t eventCount() override;
  void clear() override;

 private:
  std::filesystem::path fileURL_;
  EventQueue queue_;
};

}  // namespace tallymere
