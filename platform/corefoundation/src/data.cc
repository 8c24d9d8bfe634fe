// Linux stand-in for CoreFoundation: byte buffers.
#include <CoreFoundation/CFData.h>

#include <cstring>
#include <vector>

#include "object.h"

namespace cf_standin {
namespace {

// The bytes are copied at creation. Equals is reached from CFEqual only after the type IDs match,
// which the cast relies on.
struct DataObject final : Object {
  static constexpr CFTypeID kTypeID = kDataTypeID;
  explicit DataObject(std::vector<UInt8> content) : Object(kTypeID), bytes(std::move(content)) {}
  [[nodiscard]] bool Equals(const Object& other) const override {
    return bytes == static_cast<const DataObject&>(other).bytes;
  }
  std::vector<UInt8> bytes;
};

}  // namespace
}  // namespace cf_standin

using cf_standin::As;
using cf_standin::DataObject;

CFTypeID CFDataGetTypeID() { return cf_standin::kDataTypeID; }

CFDataRef CFDataCreate(CFAllocatorRef /*allocator*/, const UInt8* bytes, CFIndex length) {
  // Null bytes pass only with length 0, giving empty data.
  if (length < 0 || (length > 0 && bytes == nullptr)) return nullptr;
  std::vector<UInt8> content(bytes, bytes + length);
  return cf_standin::ToRef<CFDataRef>(new DataObject(std::move(content)));
}

CFIndex CFDataGetLength(CFDataRef data) {
  return static_cast<CFIndex>(As<DataObject>(data).bytes.size());
}

const UInt8* CFDataGetBytePtr(CFDataRef data) { return As<DataObject>(data).bytes.data(); }

void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer) {
  const auto& bytes = As<DataObject>(data).bytes;
  // With 4 bytes, {2, 2} ends at 4 and passes; {3, 2} ends at 5 and faults.
  if (range.location < 0 || range.length < 0 ||
      static_cast<std::size_t>(range.location + range.length) > bytes.size()) {
    cf_standin::Fault("CFDataGetBytes outside the data");
  }
  // Returning early keeps a zero-length copy from touching `buffer`, which may then be null.
  if (range.length == 0) return;
  std::memcpy(buffer, bytes.data() + range.location, static_cast<std::size_t>(range.length));
}
