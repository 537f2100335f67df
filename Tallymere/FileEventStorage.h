#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "Platform/Files.h"
#include "Platform/Time.h"
#include "Tallymere/EventQueue.h"

namespace tallymere {

// The event queue mirrored to one JSON file, an array of events oldest first. The file is
// read once, by the first task, and rewritten whole after every change: atomically (a
// temporary file beside it, then a rename), readable by its owner only, since events may
// carry a user's e-mail address. Write failures are silent; the in-memory list carries on.
//
// Nothing a damaged file holds is lost by reading it: a record that is not an event is left
// out and the others are kept; a file that cannot be read as a queue at all (unreadable, not
// one JSON array, larger than kMaxFileBytes) is renamed to "<file>.corrupt" (or
// "<file>.corrupt-2"...) before anything new is written, and the queue starts empty. The
// temporaries of writes that a crash cut short are deleted at the load.
class FileEventStorage final : public EventQueue {
 public:
  // The default cap of 10 000 events fills about 5 MB.
  static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
  static constexpr std::string_view kSetAsideSuffix = ".corrupt";

  // Without a file location: "Tallymere/events.json" in the user's application-support
  // folder, or in the temporary folder when the system names none.
  FileEventStorage(std::int64_t maxEvents, std::shared_ptr<orvane::platform::FileSystem> files,
                   std::shared_ptr<const orvane::platform::Clock> clock,
                   std::optional<std::filesystem::path> fileURL = std::nullopt);

  static std::filesystem::path defaultFileURL(const orvane::platform::FileSystem& files);

  const std::filesystem::path& fileURL() const { return fileURL_; }

 private:
  std::filesystem::path fileURL_;
};

}  // namespace tallymere
