#pragma once

#include <cstddef>
#include <set>
#include <string>

namespace orvane::platform::desktop {

// Memory the process can hand back to the system once a part of it falls idle (the screens'
// Qt Quick side, when its last screen closed).
class ProcessMemory {
 public:
  // The shared objects loaded now, by the names the dynamic linker knows them by.
  static std::set<std::string> loadedObjects();

  // Returns the heap that malloc keeps free, and unmaps from the process the pages of the
  // read-only segments (code, constants) of every shared object loaded that is not in `keep`:
  // they are never written, so they stay in the system's file cache and come back at the next
  // touch without a read from disk; until then they count for the process no more. Objects
  // whose code the dynamic linker relocated in place (text relocations) are left alone. The
  // bytes unmapped, as far as they were mapped.
  static std::size_t giveBack(const std::set<std::string>& keep);
};

}  // namespace orvane::platform::desktop
