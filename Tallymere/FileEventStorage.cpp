#include "Tallymere/FileEventStorage.h"

#include "Tallymere/JSONCoding.h"

namespace tallymere {

namespace fs = std::filesystem;

namespace {

EventQueue::Persistence filePersistence(const fs::path& fileURL,
                                        std::shared_ptr<orvane::platform::FileSystem> files,
                                        std::shared_ptr<const orvane::platform::Clock> clock) {
  EventQueue::Persistence persistence;
  persistence.load = [files, clock, path = fileURL]() -> std::vector<TLMEvent> {
    // A folder that cannot be made shows up as failed writes later; both are silent.
    files->createDirectories(path.parent_path());
    if (!files->exists(path)) return {};
    const auto text = files->readAll(path);
    if (!text) return {};
    // One undecodable event empties the queue; the file stays until the next change.
    auto events = json::decodeEventList(*text, clock->now());
    if (!events) return {};
    return std::move(events).value();
  };
  persistence.write = [files, path = fileURL](std::string_view json) {
    files->replaceAtomically(path, json, fs::perms::owner_read | fs::perms::owner_write);
  };
  persistence.erase = [files, path = fileURL] { files->removeFile(path); };
  return persistence;
}

}  // namespace

fs::path FileEventStorage::defaultFileURL(const orvane::platform::FileSystem& files) {
  // Without an application-support folder the queue still survives a restart in the
  // temporary one; the file is the owner's alone either way.
  const auto folder = files.applicationSupportDirectory().value_or(files.temporaryDirectory());
  return folder / "Tallymere" / "events.json";
}

FileEventStorage::FileEventStorage(std::int64_t maxEvents,
                                   std::shared_ptr<orvane::platform::FileSystem> files,
                                   std::shared_ptr<const orvane::platform::Clock> clock,
                                   std::optional<fs::path> fileURL)
    : fileURL_(fileURL ? std::move(*fileURL) : defaultFileURL(*files)),
      queue_(maxEvents, filePersistence(fileURL_, std::move(files), std::move(clock))) {}

void FileEventStorage::store(TLMEvent event, StoreCompletion completion) {
  queue_.store(std::move(event), std::move(completion));
}

std::vector<TLMEvent> FileEventStorage::fetchEvents(std::int64_t limit) {
  return queue_.fetch(limit);
}

void FileEventStorage::removeEvents(const std::vector<TLMEvent>& events) {
  queue_.remove(events);
}

std::int64_t FileEventStorage::eventCount() {
  return queue_.count();
}

void FileEventStorage::clear() {
  queue_.clear();
}

}  // namespace tallymere
