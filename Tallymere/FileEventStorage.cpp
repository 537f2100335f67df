#include "Tallymere/FileEventStorage.h"

#include "Tallymere/JSONCoding.h"

namespace tallymere {

namespace fs = std::filesystem;

namespace {

// What the load and the writes share; only the storage's worker touches it.
struct FileState {
  // False while a file that could not be read still sits at the queue's place (it could not
  // be moved aside): it is then never overwritten or deleted.
  bool writable = true;
};

EventQueue::Persistence filePersistence(const fs::path& fileURL,
                                        std::shared_ptr<orvane::platform::FileSystem> files,
                                        std::shared_ptr<const orvane::platform::Clock> clock) {
  auto state = std::make_shared<FileState>();
  EventQueue::Persistence persistence;
  persistence.load = [files, clock, state, path = fileURL]() -> std::vector<TLMEvent> {
    // A folder that cannot be made shows up as failed writes later; both are silent.
    files->createDirectories(path.parent_path());
    // This storage is the file's only writer: a temporary found now is a write that a crash
    // cut short.
    files->removeLeftoverTemporaries(path);
    if (!files->exists(path)) return {};
    // A record that cannot be read is left out, and only that one. A file that cannot be read
    // as a queue at all is kept under another name, so that the next write does not replace it.
    if (const auto text = files->readAll(path, FileEventStorage::kMaxFileBytes)) {
      // What a power cut right after a write may leave: nothing to keep.
      if (text->empty()) return {};
      if (auto decoded = json::decodeEventList(*text, clock->now())) return std::move(decoded).value().events;
    }
    if (!files->moveAside(path, FileEventStorage::kSetAsideSuffix)) state->writable = false;
    return {};
  };
  persistence.write = [files, state, path = fileURL](std::string_view json) {
    if (state->writable) files->replaceAtomically(path, json, fs::perms::owner_read | fs::perms::owner_write);
  };
  persistence.erase = [files, state, path = fileURL] {
    if (state->writable) files->removeFile(path);
  };
  return persistence;
}

// The queue's file, the default one when none is given; the base is made before the members,
// so the location is settled in the argument itself.
const fs::path& resolved(std::optional<fs::path>& fileURL, const orvane::platform::FileSystem& files) {
  if (!fileURL) fileURL = FileEventStorage::defaultFileURL(files);
  return *fileURL;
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
    : EventQueue(maxEvents, filePersistence(resolved(fileURL, *files), files, std::move(clock))),
      fileURL_(std::move(*fileURL)) {}

}  // namespace tallymere
