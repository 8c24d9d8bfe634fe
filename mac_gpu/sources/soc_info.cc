#include "mac_gpu/sources/soc_info.h"

#include <AutoCFRelease.h>
#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>
#include <ScopedIOObject.h>

#include <cstring>
#include <string>
#include <string_view>

#include "mac_gpu/internal_failure.h"
#include "mac_gpu/sources/cf_text.h"

namespace mac_gpu {
namespace {

// The default main port, written as the 0 (MACH_PORT_NULL) that IOKit's named constants stand for:
// kIOMainPortDefault only exists from macOS 12 on, and its older name is deprecated there.
constexpr mach_port_t kDefaultMainPort = 0;
constexpr const char* kServiceClass = "AppleARMIODevice";
constexpr std::string_view kPowerManager = "pmgr";
constexpr std::string_view kFrequencyTable = "voltage-states9";

// Records of 8 bytes: frequency in hertz, then a voltage we do not use, both 32-bit
// little-endian. A shorter tail is ignored.
std::vector<std::uint32_t> frequencies_in_mhz(const std::vector<UInt8>& bytes) {
  std::vector<std::uint32_t> mhz;
  for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    const std::uint32_t hertz = static_cast<std::uint32_t>(bytes[at]) |
                                static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
                                static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
                                static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    mhz.push_back(hertz / 1'000'000);
  }
  return mhz;
}

std::vector<std::uint32_t> read_frequency_table(CFDictionaryRef properties) {
  const AutoCFRelease<CFStringRef> key = cfstr(kFrequencyTable);
  const void* value = CFDictionaryGetValue(properties, key.get());
  if (value == nullptr || CFGetTypeID(value) != CFDataGetTypeID()) {
    fail("pmgr has no voltage-states9 data");
  }
  const auto data = static_cast<CFDataRef>(value);
  std::vector<UInt8> bytes(static_cast<std::size_t>(CFDataGetLength(data)));
  CFDataGetBytes(data, CFRangeMake(0, static_cast<CFIndex>(bytes.size())), bytes.data());
  return frequencies_in_mhz(bytes);
}

}  // namespace

base::Result<SocInfo, Error> SocInfo::create() {
  // The call consumes the matching dictionary, so it is not ours to release; a NULL one (no
  // memory) is never handed over.
  const CFMutableDictionaryRef matching = IOServiceMatching(kServiceClass);
  io_iterator_t iterator = IO_OBJECT_NULL;
  if (matching == nullptr ||
      IOServiceGetMatchingServices(kDefaultMainPort, matching, &iterator) != kIOReturnSuccess) {
    return base::unexpected(Error{std::string(kServiceClass) + " not found"});
  }
  const ScopedIOObject iterator_guard(iterator);

  SocInfo info;
  while (const io_object_t entry = IOIteratorNext(iterator)) {
    // Every entry the iterator hands out is a claim of ours, skipped ones included.
    const ScopedIOObject entry_guard(entry);
    io_name_t name{};
    if (IORegistryEntryGetName(entry, name) != kIOReturnSuccess) break;
    // Compared as bytes: decoding with replacement could never turn another name into "pmgr".
    const std::string_view entry_name(name, strnlen(name, sizeof(io_name_t)));
    if (entry_name != kPowerManager) continue;

    CFMutableDictionaryRef properties_out = nullptr;
    const kern_return_t status = IORegistryEntryCreateCFProperties(entry, &properties_out,
                                                                   kCFAllocatorDefault, 0);
    const AutoCFRelease<CFMutableDictionaryRef> properties(properties_out);
    if (status != kIOReturnSuccess || !properties) {
      return base::unexpected(Error{"Failed to get properties for " + std::string(entry_name)});
    }
    // A later "pmgr" replaces an earlier one.
    info.gpu_freqs = read_frequency_table(properties.get());
  }
  return info;
}

}  // namespace mac_gpu
