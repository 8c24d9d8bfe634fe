// Linux stand-in for CoreFoundation: dictionaries.
#include <CoreFoundation/CFDictionary.h>

#include <utility>
#include <vector>

#include "object.h"

namespace cf_standin {
namespace {

// Entries stay in insertion order. Keys are never null; values may be. Each entry holds one claim
// on its key and on a non-null value, and the destructor gives those claims back.
struct DictionaryObject final : Object {
  static constexpr CFTypeID kTypeID = kDictionaryTypeID;
  DictionaryObject() : Object(kTypeID) {}
  ~DictionaryObject() override {
    for (const auto& [key, value] : entries) {
      CFRelease(key);
      if (value != nullptr) CFRelease(value);
    }
  }
  [[nodiscard]] const std::pair<CFTypeRef, CFTypeRef>* Find(CFTypeRef key) const {
    // A null key finds nothing here instead of reaching CFEqual, which faults on NULL.
    if (key == nullptr) return nullptr;
    for (const auto& entry : entries) {
      if (CFEqual(entry.first, key)) return &entry;
    }
    return nullptr;
  }
  std::vector<std::pair<CFTypeRef, CFTypeRef>> entries;
  // Set only by the two mutable create functions; CFDictionarySetValue checks it.
  bool is_mutable = false;
};

}  // namespace
}  // namespace cf_standin

using cf_standin::As;
using cf_standin::DictionaryObject;

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks{0};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks{0};

CFTypeID CFDictionaryGetTypeID() { return cf_standin::kDictionaryTypeID; }

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef /*allocator*/, const void** keys,
                                   const void** values, CFIndex count,
                                   const CFDictionaryKeyCallBacks* /*key_callbacks*/,
                                   const CFDictionaryValueCallBacks* /*value_callbacks*/) {
  if (count < 0 || (count > 0 && (keys == nullptr || values == nullptr))) return nullptr;
  auto* dictionary = new DictionaryObject();
  for (CFIndex i = 0; i < count; ++i) {
    CFTypeRef key = keys[i];
    CFTypeRef value = values[i];
    if (key == nullptr) {
      // Deleting runs the destructor, which releases the claims taken for the entries added so
      // far.
      delete dictionary;
      return nullptr;
    }
    CFRetain(key);
    if (value != nullptr) CFRetain(value);
    // Repeated key: the first key object stays, the extra claim on the new key is dropped, and the
    // value is replaced. Keys {a, b, a} with values {1, 2, 3} give two entries, a→3 then b→2. The
    // new value was retained above, so repeating the same value does not free it.
    if (auto* existing = const_cast<std::pair<CFTypeRef, CFTypeRef>*>(dictionary->Find(key))) {
      CFRelease(key);
      if (existing->second != nullptr) CFRelease(existing->second);
      existing->second = value;
    } else {
      dictionary->entries.emplace_back(key, value);
    }
  }
  return cf_standin::ToRef<CFDictionaryRef>(dictionary);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
  return static_cast<CFIndex>(As<DictionaryObject>(dictionary).entries.size());
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key) {
  const auto* entry = As<DictionaryObject>(dictionary).Find(key);
  return entry != nullptr ? entry->second : nullptr;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef dictionary, const void* key,
                                      const void** value) {
  const auto* entry = As<DictionaryObject>(dictionary).Find(key);
  if (entry == nullptr) return false;
  if (value != nullptr) *value = entry->second;
  return true;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key) {
  return As<DictionaryObject>(dictionary).Find(key) != nullptr;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef /*allocator*/, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* /*keys*/,
                                                 const CFDictionaryValueCallBacks* /*values*/) {
  // Only the sign of capacity is checked; the hint is otherwise unused.
  if (capacity < 0) return nullptr;
  auto* dictionary = new DictionaryObject();
  dictionary->is_mutable = true;
  // Converted through void* to the mutable reference type that callers of the mutable functions
  // hold.
  return static_cast<CFMutableDictionaryRef>(static_cast<void*>(dictionary));
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef /*allocator*/, CFIndex capacity,
                                                     CFDictionaryRef source) {
  const DictionaryObject& original = As<DictionaryObject>(source);
  if (capacity < 0) return nullptr;
  auto* dictionary = new DictionaryObject();
  dictionary->is_mutable = true;
  // The copy takes its own claims on every key and value in the same order. Later changes to
  // either dictionary leave the other's entries alone, though the objects are shared.
  for (const auto& [key, value] : original.entries) {
    CFRetain(key);
    if (value != nullptr) CFRetain(value);
    dictionary->entries.emplace_back(key, value);
  }
  return static_cast<CFMutableDictionaryRef>(static_cast<void*>(dictionary));
}

void CFDictionarySetValue(CFMutableDictionaryRef ref, const void* key, const void* value) {
  // As() gives a const view; writing is allowed only after the is_mutable check below.
  auto& dictionary = const_cast<DictionaryObject&>(As<DictionaryObject>(ref));
  if (!dictionary.is_mutable) cf_standin::Fault("CFDictionarySetValue on an immutable dictionary");
  if (key == nullptr) cf_standin::Fault("CFDictionarySetValue with a NULL key");
  // Retained before the old value goes, in case the old value holds the only claim on the new one.
  if (value != nullptr) CFRetain(value);
  // An existing key keeps its stored key object, so the passed key is not retained here.
  if (auto* existing = const_cast<std::pair<CFTypeRef, CFTypeRef>*>(dictionary.Find(key))) {
    if (existing->second != nullptr) CFRelease(existing->second);
    existing->second = value;
    return;
  }
  // A new key gets its own claim and is appended last, after all earlier entries.
  CFRetain(key);
  dictionary.entries.emplace_back(key, value);
}
