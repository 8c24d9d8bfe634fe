// Linux stand-in for IOKit's I/O registry calls (IOKitLib): matching services by class, iterating
// them, reading an entry's name and properties. The registry is the "registry" list of the SoC
// description (see MacSystemStandIn.h).
#include <IOKit/IOKitLib.h>
#include <MacSystemStandIn.h>

#include <cstring>
#include <map>
#include <mutex>
#include <variant>

#include "cf_helpers.h"
#include "soc_description.h"

namespace mac_system_standin {
namespace {

struct IteratorObject {
  std::vector<RegistryEntry> entries;
  std::size_t position = 0;
};

using IOObject = std::variant<IteratorObject, RegistryEntry>;

// The kernel's port names, played by one process-wide table: the stand-ins' only shared state
// besides the sample counter. Handles are never reused within a process.
struct ObjectTable {
  std::mutex lock;
  std::map<io_object_t, IOObject> objects;
  io_object_t next = 1;

  io_object_t add(IOObject object) {
    const std::scoped_lock guard(lock);
    const io_object_t handle = next++;
    objects.emplace(handle, std::move(object));
    return handle;
  }

  // The registry entry behind `handle`, or NULL for any other handle; the caller holds `lock`.
  [[nodiscard]] const RegistryEntry* find_entry(io_object_t handle) const {
    const auto found = objects.find(handle);
    return found != objects.end() ? std::get_if<RegistryEntry>(&found->second) : nullptr;
  }
};

ObjectTable& object_table() {
  // Never destroyed, so that a release from another static's destructor stays valid.
  static auto* const table = new ObjectTable();
  return *table;
}

}  // namespace

std::size_t live_io_object_count() {
  ObjectTable& table = object_table();
  const std::scoped_lock guard(table.lock);
  return table.objects.size();
}

}  // namespace mac_system_standin

using mac_system_standin::IteratorObject;
using mac_system_standin::RegistryEntry;
using mac_system_standin::object_table;

CFMutableDictionaryRef IOServiceMatching(const char* name) {
  if (name == nullptr) return nullptr;
  auto matching = mac_system_standin::make_mutable_dictionary();
  const auto class_name = mac_system_standin::make_string(name);
  if (!class_name) return nullptr;
  CFDictionarySetValue(matching.get(), CFSTR("IOProviderClass"), class_name.get());
  return matching.release();
}

kern_return_t IOServiceGetMatchingServices(mach_port_t /*main_port*/, CFDictionaryRef matching,
                                           io_iterator_t* existing) {
  const AutoCFRelease<CFDictionaryRef> consumed(matching);
  if (matching == nullptr || existing == nullptr) return kIOReturnBadArgument;
  const auto class_name =
      mac_system_standin::to_text(CFDictionaryGetValue(matching, CFSTR("IOProviderClass")));
  if (!class_name) return kIOReturnBadArgument;
  IteratorObject iterator;
  for (RegistryEntry& entry : mac_system_standin::load_soc_description().registry) {
    if (entry.class_name == *class_name) iterator.entries.push_back(std::move(entry));
  }
  *existing = object_table().add(std::move(iterator));
  return kIOReturnSuccess;
}

io_object_t IOIteratorNext(io_iterator_t iterator) {
  auto& table = object_table();
  RegistryEntry entry;
  {
    const std::scoped_lock guard(table.lock);
    const auto found = table.objects.find(iterator);
    if (found == table.objects.end()) return IO_OBJECT_NULL;
    auto* state = std::get_if<IteratorObject>(&found->second);
    if (state == nullptr || state->position >= state->entries.size()) return IO_OBJECT_NULL;
    entry = state->entries[state->position++];
  }
  return table.add(std::move(entry));
}

kern_return_t IORegistryEntryGetName(io_registry_entry_t entry, io_name_t name) {
  if (name == nullptr) return kIOReturnBadArgument;
  auto& table = object_table();
  const std::scoped_lock guard(table.lock);
  const RegistryEntry* object = table.find_entry(entry);
  if (object == nullptr) return kIOReturnBadArgument;
  // The description allows at most 127 bytes, so the name and its terminator always fit.
  std::memset(name, 0, sizeof(io_name_t));
  std::memcpy(name, object->name.data(), object->name.size());
  return kIOReturnSuccess;
}

kern_return_t IORegistryEntryCreateCFProperties(io_registry_entry_t entry,
                                                CFMutableDictionaryRef* properties,
                                                CFAllocatorRef /*allocator*/,
                                                IOOptionBits /*options*/) {
  if (properties == nullptr) return kIOReturnBadArgument;
  RegistryEntry copy;
  {
    auto& table = object_table();
    const std::scoped_lock guard(table.lock);
    const RegistryEntry* object = table.find_entry(entry);
    if (object == nullptr) return kIOReturnBadArgument;
    copy = *object;
  }
  auto dictionary = mac_system_standin::make_mutable_dictionary();
  for (const auto& [key, bytes] : copy.properties) {
    const auto name = mac_system_standin::make_string(key);
    const AutoCFRelease<CFDataRef> value(
        CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size())));
    CFDictionarySetValue(dictionary.get(), name.get(), value.get());
  }
  *properties = dictionary.release();
  return kIOReturnSuccess;
}

kern_return_t IOObjectRelease(io_object_t object) {
  auto& table = object_table();
  const std::scoped_lock guard(table.lock);
  return table.objects.erase(object) == 1 ? kIOReturnSuccess : kIOReturnBadArgument;
}
