// Linux stand-in for the Mach kernel's basic types, shared by the IOKit stand-in and the host
// statistics stand-in (kernel/include/mach/mach.h). Only what those two need.
#pragma once

using kern_return_t = int;
using natural_t = unsigned int;
using integer_t = int;
using mach_port_t = natural_t;

inline constexpr kern_return_t KERN_SUCCESS = 0;
inline constexpr kern_return_t KERN_INVALID_ARGUMENT = 4;
inline constexpr kern_return_t KERN_FAILURE = 5;
inline constexpr mach_port_t MACH_PORT_NULL = 0;
