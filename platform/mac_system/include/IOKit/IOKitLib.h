// Linux stand-in for IOKit's I/O registry calls (IOKitLib), as far as walking the services of one
// class and reading an entry's name and properties.
//
// The registry is simulated from the SoC description named by VEXLO_SOC_DESCRIPTION (format and
// rules in MacSystemStandIn.h): its "registry" entries are the only services that exist, and the
// properties of an entry are exactly its listed byte values (CFData). Without a description the
// registry is empty, so matching succeeds with an iterator that yields nothing.
//
// Objects (iterators, entries) are handles that the caller releases with IOObjectRelease; the
// stand-in keeps them in one process-wide locked table, so any thread may use it.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <mach/mach_types.h>

#include <cstdint>

using io_object_t = mach_port_t;
using io_iterator_t = io_object_t;
using io_registry_entry_t = io_object_t;
using io_service_t = io_object_t;
using io_name_t = char[128];
using IOOptionBits = std::uint32_t;

inline constexpr io_object_t IO_OBJECT_NULL = 0;
inline constexpr mach_port_t kIOMainPortDefault = MACH_PORT_NULL;
inline constexpr kern_return_t kIOReturnSuccess = KERN_SUCCESS;
// The stand-in's only failure: an unknown handle, a NULL where a value is needed.
inline constexpr kern_return_t kIOReturnBadArgument = KERN_INVALID_ARGUMENT;

// A matching dictionary for services of class `name` (owned by the caller), or NULL.
CFMutableDictionaryRef IOServiceMatching(const char* name);
// Consumes `matching` (releases it) in every case. On success `*existing` is an iterator over the
// matching entries, possibly none; the caller releases it.
kern_return_t IOServiceGetMatchingServices(mach_port_t main_port, CFDictionaryRef matching,
                                           io_iterator_t* existing);
// The next entry (owned by the caller, who releases it), or IO_OBJECT_NULL at the end.
io_object_t IOIteratorNext(io_iterator_t iterator);
kern_return_t IORegistryEntryGetName(io_registry_entry_t entry, io_name_t name);
// On success `*properties` is a new dictionary owned by the caller.
kern_return_t IORegistryEntryCreateCFProperties(io_registry_entry_t entry,
                                                CFMutableDictionaryRef* properties,
                                                CFAllocatorRef allocator, IOOptionBits options);
kern_return_t IOObjectRelease(io_object_t object);
