#include "Platform/Desktop/Linux/ProcessMemory.h"

#include <elf.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace orvane::platform::desktop {

namespace {

// Whether the object's code was written by the dynamic linker (a text relocation).
bool hasTextRelocations(const dl_phdr_info& object) {
  for (int i = 0; i < object.dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = object.dlpi_phdr[i];
    if (header.p_type != PT_DYNAMIC) continue;
    const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(object.dlpi_addr + header.p_vaddr);
    for (; entry->d_tag != DT_NULL; ++entry) {
      if (entry->d_tag == DT_TEXTREL) return true;
      if (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL) != 0) return true;
    }
  }
  return false;
}

struct Release {
  const std::set<std::string>* keep;
  std::uintptr_t page;
  std::size_t bytes = 0;
};

int releaseObject(dl_phdr_info* object, std::size_t, void* data) {
  auto& release = *static_cast<Release*>(data);
  const std::string name = object->dlpi_name != nullptr ? object->dlpi_name : "";
  // The program itself and the vDSO have no name.
  if (name.empty() || release.keep->contains(name) || hasTextRelocations(*object)) return 0;
  for (int i = 0; i < object->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = object->dlpi_phdr[i];
    // Only segments that are never written: the writable one (data, and the relocated constants
    // of RELRO inside it) holds what the process changed.
    if (header.p_type != PT_LOAD || (header.p_flags & PF_W) != 0) continue;
    const std::uintptr_t start = object->dlpi_addr + header.p_vaddr;
    const std::uintptr_t end = start + header.p_memsz;
    const std::uintptr_t first = (start + release.page - 1) & ~(release.page - 1);
    const std::uintptr_t last = end & ~(release.page - 1);
    if (last <= first) continue;
    if (::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) == 0) release.bytes += last - first;
  }
  return 0;
}

int collectName(dl_phdr_info* object, std::size_t, void* data) {
  if (object->dlpi_name != nullptr && object->dlpi_name[0] != '\0')
    static_cast<std::set<std::string>*>(data)->insert(object->dlpi_name);
  return 0;
}

}  // namespace

std::set<std::string> ProcessMemory::loadedObjects() {
  std::set<std::string> names;
  ::dl_iterate_phdr(collectName, &names);
  return names;
}

std::size_t ProcessMemory::giveBack(const std::set<std::string>& keep) {
  ::malloc_trim(0);
  Release release{&keep, static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE))};
  ::dl_iterate_phdr(releaseObject, &release);
  return release.bytes;
}

}  // namespace orvane::platform::desktop
