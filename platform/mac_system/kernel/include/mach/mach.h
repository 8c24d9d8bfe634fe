// Linux stand-in for the Mach host statistics call, as far as the 64-bit virtual-memory
// statistics (HOST_VM_INFO64) go, backed by /proc/meminfo and the page size from sysconf.
//
// Linux does not split memory the Mach way. The stand-in reports the memory in use,
// MemTotal − MemAvailable rounded to whole pages, as active pages and leaves the other counts
// that enter a used-memory sum at 0, so that
//   page × (active + inactive + wire + speculative + compressor − purgeable − external)
// gives MemTotal − MemAvailable. free_count is MemFree in pages.
#pragma once

#include <mach/mach_types.h>

using host_t = mach_port_t;
using host_flavor_t = integer_t;
using host_info64_t = integer_t*;
using mach_msg_type_number_t = natural_t;

inline constexpr host_flavor_t HOST_VM_INFO64 = 4;

// The stand-in's own layout of the 64-bit statistics record: the counts callers read, then
// reserved words that stay 0, to the record's size of 38 32-bit words.
struct vm_statistics64 {
  natural_t free_count;
  natural_t active_count;
  natural_t inactive_count;
  natural_t wire_count;
  natural_t speculative_count;
  natural_t compressor_page_count;
  natural_t purgeable_count;
  natural_t external_page_count;
  natural_t internal_page_count;
  natural_t reserved[29];
};
using vm_statistics64_data_t = vm_statistics64;

inline constexpr mach_msg_type_number_t HOST_VM_INFO64_COUNT =
    sizeof(vm_statistics64) / sizeof(integer_t);
static_assert(HOST_VM_INFO64_COUNT == 38);

// A send right to the host port, one more on every call, which the caller gives back with
// mach_port_deallocate(mach_task_self(), host). The stand-in counts the rights handed out and not
// given back (mac_system_standin::held_host_port_rights).
host_t mach_host_self();
mach_port_t mach_task_self();
// KERN_SUCCESS for a host port right this process holds; KERN_INVALID_ARGUMENT otherwise (a
// right given back twice included).
kern_return_t mach_port_deallocate(mach_port_t task, mach_port_t name);
// KERN_SUCCESS and *count = HOST_VM_INFO64_COUNT; KERN_INVALID_ARGUMENT for another flavor, a
// NULL pointer or *count below HOST_VM_INFO64_COUNT; KERN_FAILURE when /proc/meminfo cannot be
// read.
kern_return_t host_statistics64(host_t host, host_flavor_t flavor, host_info64_t info,
                                mach_msg_type_number_t* count);
