/*
 * Runs one queue contract against both InMemoryEventStorage and FileEventStorage, then checks how
 * the file-backed storage behaves on disk. The file mirrors the queue after each change, readers
 * never see a partial file, unreadable files are moved aside, and failed writes keep events in
 * memory. store queues work and can call a StoreCompletion with the new count. fetchEvents and
 * eventCount wait for earlier queued work, which is why some tests call eventCount only to let the
 * file catch up. FaultyFileSystem wraps the real PosixFileSystem so that chosen operations fail,
 * and SimMainLoop supplies the time used to stamp undated events.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "Platform/Host/PosixFileSystem.h"
#include "Platform/Sim/SimMainLoop.h"
#include "Tallymere/FileEventStorage.h"
#include "Tallymere/InMemoryEventStorage.h"
#include "Tallymere/JSONCoding.h"
#include "support/FaultyFileSystem.h"
#include "support/TemporaryFolder.h"

namespace tallymere {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orvane::platform::FileSystem;
using orvane::platform::WallTime;
using orvane::platform::host::PosixFileSystem;
using orvane::sim::SimMainLoop;
using orvane::testing::FaultyFileSystem;
using orvane::testing::FileOp;
using orvane::testing::TemporaryFolder;

// Creates missing parent folders first. Binary mode writes the bytes exactly, with no newline
// conversion.
void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// All events share one fixed timestamp, but each call gets its own client id, which is what
// removal matches on.
TLMEvent event(std::string name, WallTime when = WallTime(1740838029512ms)) {
  return TLMEvent(std::move(name), std::nullopt, when);
}

std::vector<std::string> namesOf(const std::vector<TLMEvent>& events) {
  std::vector<std::string> names;
  for (const auto& e : events) names.push_back(e.name());
  return names;
}

// Turns {1, 2} into {"E1", "E2"} so expected queues can be written as numbers.
std::vector<std::string> names(std::initializer_list<int> numbers) {
  std::vector<std::string> out;
  for (int n : numbers) out.push_back("E" + std::to_string(n));
  return out;
}

// Collects store completions.
class Counts {
 public:
  // The completion captures this, so a Counts must outlive every store that uses it. It locks and
  // notifies because completions can run on the storage's own thread.
  StoreCompletion callback() {
    return [this](std::int64_t count) {
      std::lock_guard lock(mutex_);
      counts_.push_back(count);
      changed_.notify_all();
    };
  }
  // Waits up to 10 s. A timeout records a test failure, but whatever counts arrived so far are
  // still returned.
  std::vector<std::int64_t> waitFor(std::size_t n) {
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(changed_.wait_for(lock, 10s, [&] { return counts_.size() >= n; }));
    return counts_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::int64_t> counts_;
};

// Queue behaviour that both storages share.
class EventStorageContract : public ::testing::TestWithParam<bool> {
 protected:
  std::unique_ptr<EventStorage> make(std::int64_t maxEvents) {
    // The parameter false builds the in-memory storage; true builds the file storage in a fresh
    // temporary folder.
    if (!GetParam()) return std::make_unique<InMemoryEventStorage>(maxEvents);
    return std::make_unique<FileEventStorage>(maxEvents, files, clock, folder.path() / "events.json");
  }

  TemporaryFolder folder;
  std::shared_ptr<PosixFileSystem> files = std::make_shared<PosixFileSystem>();
  std::shared_ptr<SimMainLoop> clock = std::make_shared<SimMainLoop>();
};

TEST_P(EventStorageContract, KeepsTheNewestUpToTheCapOldestFirst) {
  auto storage = make(100);
  Counts counts;
  for (int i = 1; i <= 101; ++i) storage->store(event("E" + std::to_string(i)), counts.callback());
  const auto reported = counts.waitFor(101);
  // The 99th and 100th stores report 99 and 100. The 101st also reports 100, because the cap drops
  // E1, leaving E2 to E101 oldest first.
  EXPECT_EQ(reported[98], 99);
  EXPECT_EQ(reported[99], 100);
  EXPECT_EQ(reported[100], 100) << "the oldest was dropped";
  const auto all = storage->fetchEvents(1000);
  ASSERT_EQ(all.size(), 100u);
  EXPECT_EQ(all.front().name(), "E2");
  EXPECT_EQ(all.back().name(), "E101");
  EXPECT_EQ(storage->eventCount(), 100);
}

TEST_P(EventStorageContract, CapOfZeroOrBelowKeepsNothing) {
  for (const std::int64_t cap : {0, -5}) {
    auto storage = make(cap);
    Counts counts;
    storage->store(event("E1"), counts.callback());
    // With a cap of 0 or below, a store still completes, reporting 0, but keeps nothing.
    EXPECT_EQ(counts.waitFor(1), (std::vector<std::int64_t>{0}));
    EXPECT_EQ(storage->eventCount(), 0);
    EXPECT_TRUE(storage->fetchEvents(10).empty());
  }
}

TEST_P(EventStorageContract, FetchLimits) {
  auto storage = make(100);
  EXPECT_TRUE(storage->fetchEvents(5).empty());
  for (int i = 1; i <= 3; ++i) storage->store(event("E" + std::to_string(i)));
  // A fetch waits for the stores queued before it.
  EXPECT_EQ(namesOf(storage->fetchEvents(2)), names({1, 2}));
  // Fetching does not remove anything. A limit above the count returns all three, and a limit of 0
  // or below returns none.
  EXPECT_EQ(namesOf(storage->fetchEvents(3)), names({1, 2, 3}));
  EXPECT_EQ(namesOf(storage->fetchEvents(50)), names({1, 2, 3}));
  EXPECT_TRUE(storage->fetchEvents(0).empty());
  EXPECT_TRUE(storage->fetchEvents(-1).empty());
  EXPECT_EQ(storage->eventCount(), 3);
}

TEST_P(EventStorageContract, RemovesByClientEventIdKeepingTheOrder) {
  auto storage = make(100);
  std::vector<TLMEvent> stored;
  for (int i = 1; i <= 5; ++i) {
    stored.push_back(event("E" + std::to_string(i)));
    storage->store(stored.back());
  }
  // Same id, other fields: still matched by id.
  TLMEvent sameId("renamed", stored[1].clientEventId(), WallTime(0ns));
  // Removal matches only by client id: the renamed copy removes E2, and an unknown id is ignored
  // without error.
  storage->removeEvents({sameId, stored[3], event("never stored")});
  EXPECT_EQ(namesOf(storage->fetchEvents(10)), names({1, 3, 5}));
  // Some already gone: only those still present go.
  storage->removeEvents({stored[1], stored[4]});
  EXPECT_EQ(namesOf(storage->fetchEvents(10)), names({1, 3}));
  storage->removeEvents({});
  EXPECT_EQ(storage->eventCount(), 2);
  storage->clear();
  EXPECT_EQ(storage->eventCount(), 0);
  storage->store(event("E6"));
  EXPECT_EQ(namesOf(storage->fetchEvents(10)), names({6}));
}

TEST_P(EventStorageContract, CompletionMayReadTheStorageWithoutDeadlock) {
  auto storage = make(100);
  Counts counts;
  // This completion calls eventCount from inside the storage's own callback. It would hang if
  // eventCount waited for queued work behind the running completion.
  storage->store(event("E1"), [&](std::int64_t) {
    // On the storage's own thread: answered at once instead of waiting on itself.
    counts.callback()(storage->eventCount());
  });
  EXPECT_EQ(counts.waitFor(1), (std::vector<std::int64_t>{1}));
}

TEST_P(EventStorageContract, ManyThreadsStoringLoseNothing) {
  auto storage = make(10000);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // 4 threads each store 250 events, so exactly 1000 must arrive with none lost to races.
    threads.emplace_back([&storage, t] {
      for (int i = 0; i < 250; ++i) storage->store(event("T" + std::to_string(t)));
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(storage->eventCount(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Storages, EventStorageContract, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "File" : "InMemory"; });

class FileEventStorageTest : public ::testing::Test {
 protected:
  std::unique_ptr<FileEventStorage> make(std::int64_t maxEvents = 100) {
    return std::make_unique<FileEventStorage>(maxEvents, files, clock, file);
  }
  // "<no file>" can never be valid queue JSON, so a missing file fails comparisons visibly instead
  // of matching an empty result.
  std::string fileText() const { return files->readAll(file).value_or("<no file>"); }
  std::vector<TLMEvent> fileEvents() const {
    auto decoded = json::decodeEventList(fileText(), clock->now());
    // The storage's own writes must always decode as a list with no dropped records.
    EXPECT_TRUE(decoded.ok() && decoded.value().dropped == 0) << fileText();
    return decoded.ok() ? decoded.value().events : std::vector<TLMEvent>{};
  }

  TemporaryFolder folder;
  // Declared after folder because members are built in order and this path reads folder.path().
  fs::path file = folder.path() / "Tallymere" / "events.json";
  PosixFileSystem realFiles;
  // Built after realFiles because it wraps that object, so realFiles must exist first and outlive
  // it.
  std::shared_ptr<FaultyFileSystem> files = std::make_shared<FaultyFileSystem>(realFiles);
  std::shared_ptr<SimMainLoop> clock = std::make_shared<SimMainLoop>();
};

TEST_F(FileEventStorageTest, TheFileMirrorsTheQueueAfterEveryChange) {
  auto storage = make();
  Counts counts;
  const std::vector<TLMEvent> stored = {event("E1"), event("E2"), event("E3")};
  for (const auto& e : stored) {
    // The id is captured by value for each event, so every completion looks for its own event in
    // the file.
    storage->store(e, [&, this, id = e.clientEventId()](std::int64_t count) {
      // Called once the file was written: it already holds this event.
      const auto inFile = fileEvents();
      EXPECT_TRUE(std::any_of(inFile.begin(), inFile.end(),
                              [&](const TLMEvent& f) { return f.clientEventId() == id; }));
      counts.callback()(count);
    });
  }
  EXPECT_EQ(counts.waitFor(3), (std::vector<std::int64_t>{1, 2, 3}));
  // The file holds the same bytes the upload would send for these events.
  EXPECT_EQ(fileText(), json::encodeEventList(stored));

  storage->removeEvents({stored[1], stored[2]});
  // Called only to wait until the removal has reached the file.
  storage->eventCount();
  EXPECT_EQ(fileText(), json::encodeEventList({stored[0]}));
  storage->removeEvents({stored[0]});
  storage->eventCount();
  EXPECT_EQ(fileText(), "[]");

  // Owner only: events may hold a user's e-mail address.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // Rewrites leave no temporary files behind.
  std::vector<fs::path> entries(fs::directory_iterator(file.parent_path()), fs::directory_iterator{});
  EXPECT_EQ(entries, std::vector<fs::path>{file});
}

TEST_F(FileEventStorageTest, ReadersNeverSeeAHalfWrittenFile) {
  auto storage = make(1000);
  std::atomic<bool> done = false;
  int reads = 0;
  int damaged = 0;
  // The writes may all land before the reader gets its first turn: it reads at least once,
  // the final file included.
  std::thread reader([&] {
    // Keeps reading until the writer is done, and always at least once, so the final file is
    // checked too.
    while (!done || reads == 0) {
      if (auto text = realFiles.readAll(file)) {
        ++reads;
        // A read of a half-written file would either fail to decode or drop records, and either
        // one counts as damage.
        const auto decoded = json::decodeEventList(*text, clock->now());
        if (!decoded.ok() || decoded.value().dropped > 0) ++damaged;
      }
    }
  });
  for (int i = 0; i < 300; ++i) {
    storage->store(TLMEvent("E", Properties{{"pad", std::string(500, 'x')}}, WallTime(1740838029512ms)));
  }
  // Waits for all 300 stores before the reader is told to stop.
  EXPECT_EQ(storage->eventCount(), 300);
  done = true;
  reader.join();
  EXPECT_GT(reads, 0);
  EXPECT_EQ(damaged, 0);
}

TEST_F(FileEventStorageTest, ClearDeletesTheFileAndKeepsTheFolder) {
  auto storage = make();
  // Clearing before any file exists must not create one.
  storage->clear();  // no file yet: nothing happens
  EXPECT_EQ(storage->eventCount(), 0);
  EXPECT_FALSE(fs::exists(file));

  storage->store(event("E1"));
  EXPECT_EQ(storage->eventCount(), 1);
  EXPECT_TRUE(fs::exists(file));
  storage->clear();
  EXPECT_EQ(storage->eventCount(), 0);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::is_directory(file.parent_path()));
}

TEST_F(FileEventStorageTest, LoadsTheFileOnceAndStoresBehindIt) {
  const std::vector<TLMEvent> earlier = {event("E1"), event("E2")};
  writeFile(file, json::encodeEventList(earlier));
  auto storage = make();
  // Queued right after construction: still applied after the load.
  storage->store(event("E3"));
  const auto loaded = storage->fetchEvents(10);
  EXPECT_EQ(namesOf(loaded), names({1, 2, 3}));
  EXPECT_EQ(loaded[0].clientEventId(), earlier[0].clientEventId());
  EXPECT_EQ(loaded[0].timestamp(), earlier[0].timestamp());
}

TEST_F(FileEventStorageTest, AnEventWithoutADateIsStampedWithTheLoadTime) {
  writeFile(file, R"([{"name":"E1","timestamp":"not a date"}])");
  auto storage = make();
  const auto loaded = storage->fetchEvents(10);
  ASSERT_EQ(loaded.size(), 1u);
  // An unreadable timestamp on load is replaced by the clock's current time, not treated as a bad
  // record.
  EXPECT_EQ(loaded[0].timestamp(), clock->now());
}

TEST_F(FileEventStorageTest, ARecordThatIsNotAnEventCostsOnlyItself) {
  const auto good = [](const char* name) { return json::encodeEventText(event(name)); };
  const std::string stamp = R"("timestamp":"2025-03-01T14:07:09.512Z")";
  // A record without a name, one that is not JSON, one nested 100 000 deep, one from the year
  // 3025 (kept, stamped now).
  const std::string content = "[" + good("E1") + ",{" + stamp + "}," + good("E2") + ",{\"name\":}," +
                              R"({"name":"Deep",)" + stamp + R"(,"properties":{"p":)" + std::string(100000, '[') +
                              std::string(100000, ']') + "}}," + R"({"name":"E3","timestamp":"3025-01-01T00:00:00Z"})" +
                              "]";
  writeFile(file, content);
  auto storage = make();
  const auto loaded = storage->fetchEvents(10);
  EXPECT_EQ(namesOf(loaded), names({1, 2, 3}));
  EXPECT_EQ(loaded[2].timestamp(), clock->now());
  EXPECT_EQ(fileText(), content) << "untouched until a change";
  storage->store(event("E4"));
  EXPECT_EQ(storage->eventCount(), 4);
  EXPECT_EQ(namesOf(fileEvents()), names({1, 2, 3, 4}));
  EXPECT_FALSE(fs::exists(fs::path(file) += ".corrupt"));
}

TEST_F(FileEventStorageTest, AFileThatIsNoQueueIsKeptAsideNeverOverwritten) {
  const fs::path aside = fs::path(file) += ".corrupt";
  // Each of these fails as a whole list, so the file is renamed to events.json.corrupt and the
  // queue starts empty. The aside copy must survive the next write unchanged.
  const std::string unreadable[] = {
      R"({"events":[]})",
      "[{\"name\":\"E1\",\"timestamp\":\"2025-03-01T14:07:09",  // cut short
      std::string("\x89PNG\r\n\x1a\n\0\0", 10),
      std::string(50000, '['),  // 25 000 deep, never closed
  };
  for (const auto& content : unreadable) {
    SCOPED_TRACE(content.substr(0, 20));
    fs::remove(aside);
    writeFile(file, content);
    auto storage = make();
    EXPECT_EQ(storage->eventCount(), 0);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(files->readAll(aside), content);
    storage->store(event("New"));
    EXPECT_EQ(storage->eventCount(), 1);
    EXPECT_EQ(namesOf(fileEvents()), std::vector<std::string>{"New"});
    EXPECT_EQ(files->readAll(aside), content);
  }

  // Larger than any queue: set aside without being read. A second damaged file finds the
  // first one's name taken.
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).close();
  // One byte above kMaxFileBytes, so the file is moved aside without being read. Because .corrupt
  // is already taken, it goes to .corrupt-2.
  fs::resize_file(file, FileEventStorage::kMaxFileBytes + 1);
  EXPECT_EQ(make()->eventCount(), 0);
  EXPECT_EQ(files->readAll(aside), unreadable[3]);
  EXPECT_EQ(fs::file_size(fs::path(file) += ".corrupt-2"), FileEventStorage::kMaxFileBytes + 1);

  // An empty file (what a power cut may leave) holds nothing to keep.
  writeFile(file, "");
  auto storage = make();
  EXPECT_EQ(storage->eventCount(), 0);
  storage->store(event("E1"));
  EXPECT_EQ(storage->eventCount(), 1);
  EXPECT_EQ(namesOf(fileEvents()), names({1}));
  // An empty file counts as an empty queue. It is overwritten in place rather than moved aside, so
  // no .corrupt-3 appears.
  EXPECT_FALSE(fs::exists(fs::path(file) += ".corrupt-3"));
}

TEST_F(FileEventStorageTest, ADamagedFileThatCannotBeMovedIsNeitherReplacedNorDeleted) {
  const std::string content = "not a queue";
  writeFile(file, content);
  // Makes the first move-aside fail. Events then live only in memory, and neither store nor clear
  // may write over or delete the damaged file.
  files->failNth(FileOp::MoveAside);
  auto storage = make();
  storage->store(event("E1"));
  EXPECT_EQ(namesOf(storage->fetchEvents(10)), names({1}));  // kept in memory
  storage->clear();
  storage->store(event("E2"));
  EXPECT_EQ(storage->eventCount(), 1);
  EXPECT_EQ(fileText(), content);
}

TEST_F(FileEventStorageTest, TemporariesOfInterruptedWritesGoAtTheLoad) {
  const fs::path dir = file.parent_path();
  // Only names made of a dot, the queue file name, a dot and six letters or digits count as
  // leftover temporaries. A five-character suffix, another base name, a missing leading dot or a
  // lock suffix must all stay.
  const std::vector<std::string> leftovers = {".events.json.a1B2c3", ".events.json.ZZZZZZ"};
  // Other files in the folder, and names that only look alike, stay.
  const std::vector<std::string> others = {"events.json.corrupt", ".events.json.lock", ".events.json.a1B2c",
                                           ".other.json.a1B2c3", "events.json.a1B2c3"};
  writeFile(file, json::encodeEventList({event("E1")}));
  for (const auto& name : leftovers) writeFile(dir / name, std::string(1000, 'x'));
  for (const auto& name : others) writeFile(dir / name, "keep");
  auto storage = make();
  EXPECT_EQ(storage->eventCount(), 1);
  for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const auto& name : others) EXPECT_TRUE(fs::exists(dir / name)) << name;
}

TEST_F(FileEventStorageTest, PoisonValuesDoNotStopLaterWrites) {
  auto storage = make();
  // A NaN and ill-formed UTF-8 in the first event must not block the second write. They come back
  // as null and as repaired text.
  storage->store(TLMEvent(
      "E1", Properties{{"nan", std::numeric_limits<double>::quiet_NaN()}, {"text", std::string("bad\xFF")}},
      WallTime(1740838029512ms)));
  storage->store(event("E2"));
  EXPECT_EQ(storage->eventCount(), 2);
  const auto written = fileEvents();
  ASSERT_EQ(namesOf(written), names({1, 2}));
  EXPECT_EQ(written[0].properties->at("nan"), AnyCodable(nullptr));
  EXPECT_EQ(written[0].properties->at("text"), AnyCodable("bad\xEF\xBF\xBD"));
}

TEST_F(FileEventStorageTest, NothingQueuedIsLostWhenTheStorageIsDestroyed) {
  {
    auto storage = make(1000);
    // The storage is destroyed while stores may still be queued. Reopening must find all 300, so
    // destruction finishes the queued work first.
    for (int i = 1; i <= 300; ++i) storage->store(event("E" + std::to_string(i)));
  }
  auto reopened = make(1000);
  EXPECT_EQ(reopened->eventCount(), 300);
}

TEST_F(FileEventStorageTest, AFailedWriteKeepsTheQueueInMemory) {
  // From here on every atomic replace fails, so no file appears but the queue still holds both
  // events. Once failures are cleared, the next change writes all three.
  files->failFrom(FileOp::ReplaceAtomically);
  auto storage = make();
  storage->store(event("E1"));
  storage->store(event("E2"));
  EXPECT_EQ(namesOf(storage->fetchEvents(10)), names({1, 2}));
  EXPECT_FALSE(fs::exists(file));
  files->clearFailures();
  storage->store(event("E3"));
  storage->eventCount();
  EXPECT_EQ(namesOf(fileEvents()), names({1, 2, 3}));
}

TEST_F(FileEventStorageTest, DefaultLocationIsInTheApplicationSupportFolder) {
  // The file goes under the application support folder in Tallymere/events.json, with missing
  // parent folders created. When the system has no such folder, the temporary folder is used
  // instead.
  files->overrideApplicationSupportDirectory(folder.path() / "support");
  files->overrideTemporaryDirectory(folder.path() / "tmp");
  {
    FileEventStorage storage(100, files, clock);
    EXPECT_EQ(storage.fileURL(), folder.path() / "support" / "Tallymere" / "events.json");
    storage.store(event("E1"));
    EXPECT_EQ(storage.eventCount(), 1);
    EXPECT_TRUE(fs::exists(storage.fileURL())) << "folders made with their parents";
  }
  // No such folder on this system: the temporary folder keeps the queue across restarts.
  files->overrideApplicationSupportDirectory(std::nullopt);
  FileEventStorage storage(100, files, clock);
  EXPECT_EQ(storage.fileURL(), folder.path() / "tmp" / "Tallymere" / "events.json");
  storage.store(event("E1"));
  EXPECT_EQ(storage.eventCount(), 1);
  EXPECT_TRUE(fs::exists(storage.fileURL()));
}

}  // namespace
}  // namespace tallymere
