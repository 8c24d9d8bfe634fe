#include "mac_gpu/sources/libc_ram.h"

#include <mach/mach.h>
#include <sys/sysctl.h>
#include <unistd.h>

namespace mac_gpu {

base::Result<RamFigures, Error> libc_ram() {
  int name[] = {CTL_HW, HW_MEMSIZE};
  std::uint64_t total = 0;
  std::size_t size = sizeof total;
  if (sysctl(name, 2, &total, &size, nullptr, 0) != 0) {
    return base::unexpected(Error{"Failed to get total memory"});
  }

  vm_statistics64_data_t stats{};
  mach_msg_type_number_t count = HOST_VM_INFO64_COUNT;
  // mach_host_self() hands out a send right on every call; give it back, or each measurement
  // leaves one more reference on the host port behind.
  const host_t host = mach_host_self();
  const kern_return_t queried =
      host_statistics64(host, HOST_VM_INFO64, reinterpret_cast<host_info64_t>(&stats), &count);
  mach_port_deallocate(mach_task_self(), host);
  const long page = sysconf(_SC_PAGESIZE);
  if (queried != KERN_SUCCESS || page <= 0) {
    return base::unexpected(Error{"Failed to get memory stats"});
  }

  const std::uint64_t held = std::uint64_t{stats.active_count} + stats.inactive_count +
                             stats.wire_count + stats.speculative_count +
                             stats.compressor_page_count;
  const std::uint64_t reclaimable =
      std::uint64_t{stats.purgeable_count} + stats.external_page_count;
  // The counts are read at slightly different moments; never let the difference wrap around.
  const std::uint64_t pages = held > reclaimable ? held - reclaimable : 0;
  return RamFigures{.used = static_cast<std::uint64_t>(page) * pages, .total = total};
}

}  // namespace mac_gpu
