// Linux stand-in for the BSD sysctl call, as far as the installed physical memory goes
// ({CTL_HW, HW_MEMSIZE}: a 64-bit byte count), read from MemTotal in /proc/meminfo.
//
// Kept apart from the other stand-ins' headers so that only the code that asks the kernel sees a
// <sys/sysctl.h> on its include path.
#pragma once

#include <cstddef>

inline constexpr int CTL_HW = 6;
inline constexpr int HW_MEMSIZE = 24;

// 0 on success; -1 with errno set for any other name (ENOENT), a result buffer too small
// (ENOMEM), a write request (EPERM) or an unreadable /proc/meminfo (EIO).
int sysctl(int* name, unsigned int name_length, void* old_value, std::size_t* old_length,
           void* new_value, std::size_t new_length);
