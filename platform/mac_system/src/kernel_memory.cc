// Linux stand-in for the two kernel queries of the memory figures: sysctl {CTL_HW, HW_MEMSIZE}
// and host_statistics64 with HOST_VM_INFO64, both backed by /proc/meminfo (see
// kernel/include/mach/mach.h for how Linux figures map onto the Mach counts).
#include <mach/mach.h>
#include <sys/sysctl.h>
#include <unistd.h>

#include <MacSystemStandIn.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

namespace {

struct Meminfo {
  std::uint64_t total_kib = 0;
  std::uint64_t available_kib = 0;
  std::uint64_t free_kib = 0;
};

std::optional<Meminfo> read_meminfo() {
  std::ifstream file("/proc/meminfo");
  if (!file) return std::nullopt;
  Meminfo info;
  bool has_total = false;
  bool has_available = false;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string key;
    std::uint64_t kib = 0;
    if (!(fields >> key >> kib)) continue;
    if (key == "MemTotal:") {
      info.total_kib = kib;
      has_total = true;
    } else if (key == "MemAvailable:") {
      info.available_kib = kib;
      has_available = true;
    } else if (key == "MemFree:") {
      info.free_kib = kib;
    }
  }
  if (!has_total || !has_available) return std::nullopt;
  return info;
}

// Whole pages, rounded to the nearest, held in a 32-bit count.
natural_t page_count(std::uint64_t bytes, std::uint64_t page) {
  const std::uint64_t pages = (bytes + page / 2) / page;
  return pages > std::numeric_limits<natural_t>::max() ? std::numeric_limits<natural_t>::max()
                                                       : static_cast<natural_t>(pages);
}

}  // namespace

int sysctl(int* name, unsigned int name_length, void* old_value, std::size_t* old_length,
           void* new_value, std::size_t /*new_length*/) {
  if (name == nullptr || name_length != 2 || name[0] != CTL_HW || name[1] != HW_MEMSIZE) {
    errno = ENOENT;
    return -1;
  }
  if (new_value != nullptr) {
    errno = EPERM;
    return -1;
  }
  if (old_length == nullptr || old_value == nullptr || *old_length < sizeof(std::uint64_t)) {
    errno = ENOMEM;
    return -1;
  }
  const std::optional<Meminfo> info = read_meminfo();
  if (!info) {
    errno = EIO;
    return -1;
  }
  const std::uint64_t bytes = info->total_kib * 1024;
  std::memcpy(old_value, &bytes, sizeof bytes);
  *old_length = sizeof bytes;
  return 0;
}

namespace {

// Any non-null port names will do: the stand-in serves one host in one task.
constexpr host_t kHostPort = 1;
constexpr mach_port_t kTaskPort = 2;

std::atomic<std::int64_t> held_host_rights{0};

}  // namespace

namespace mac_system_standin {

std::int64_t held_host_port_rights() { return held_host_rights.load(std::memory_order_relaxed); }

}  // namespace mac_system_standin

host_t mach_host_self() {
  held_host_rights.fetch_add(1, std::memory_order_relaxed);
  return kHostPort;
}

mach_port_t mach_task_self() { return kTaskPort; }

kern_return_t mach_port_deallocate(mach_port_t task, mach_port_t name) {
  if (task != kTaskPort || name != kHostPort) return KERN_INVALID_ARGUMENT;
  std::int64_t held = held_host_rights.load(std::memory_order_relaxed);
  do {
    if (held <= 0) return KERN_INVALID_ARGUMENT;
  } while (!held_host_rights.compare_exchange_weak(held, held - 1, std::memory_order_relaxed));
  return KERN_SUCCESS;
}

kern_return_t host_statistics64(host_t /*host*/, host_flavor_t flavor, host_info64_t info,
                                mach_msg_type_number_t* count) {
  if (flavor != HOST_VM_INFO64 || info == nullptr || count == nullptr ||
      *count < HOST_VM_INFO64_COUNT) {
    return KERN_INVALID_ARGUMENT;
  }
  const std::optional<Meminfo> meminfo = read_meminfo();
  const long page_size = sysconf(_SC_PAGESIZE);
  if (!meminfo || page_size <= 0) return KERN_FAILURE;
  const auto page = static_cast<std::uint64_t>(page_size);
  const std::uint64_t used_kib =
      meminfo->total_kib > meminfo->available_kib ? meminfo->total_kib - meminfo->available_kib : 0;
  vm_statistics64_data_t stats{};
  stats.free_count = page_count(meminfo->free_kib * 1024, page);
  stats.active_count = page_count(used_kib * 1024, page);
  // The caller's buffer is an array of integers, so the record goes in by bytes.
  std::memcpy(info, &stats, sizeof stats);
  *count = HOST_VM_INFO64_COUNT;
  return KERN_SUCCESS;
}
