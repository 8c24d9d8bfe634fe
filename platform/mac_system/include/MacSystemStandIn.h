// Linux stand-in only: the controls and counters of the IOKit, IOReport and kernel stand-ins,
// which have no counterpart on the real platform.
//
// The SoC description. The I/O registry and IOReport are simulated from the JSON file named by
// the environment variable VEXLO_SOC_DESCRIPTION, read anew at every registry match and every
// channel lookup (so a process may switch files between measurements):
//
//   {
//     "registry": [
//       { "class": "AppleARMIODevice", "name": "pmgr",
//         "properties": { "voltage-states9": { "hex": "0000000000000000 0084d717 00000000" } } }
//     ],
//     "channels": [
//       { "group": "GPU Stats", "subgroup": "GPU Performance States", "channel": "GPUPH",
//         "unit": " 24Mticks ",
//         "states": [ { "name": "OFF", "weight": 50 }, { "name": "P1", "weight": 10 } ] }
//     ],
//     "null_results": [ "IOReportCreateSamplesDelta" ]
//   }
//
// "registry", "channels" and "null_results" may be left out. "null_results" lists IOReport Copy
// or Create functions ("IOReportCopyAllChannels", "IOReportCopyChannelsInGroup",
// "IOReportCreateSubscription", "IOReportCreateSamples", "IOReportCreateSamplesDelta") that then
// return NULL, as the real library may for a missing group or a failed sample. An entry needs "class" and "name" (at most 127 bytes
// of UTF-8); "properties" maps a key to {"hex": bytes as hex digits, white space ignored}. A
// channel needs "group"; "subgroup", "channel" and "unit" may be left out (the channel then has
// none); without "states" it is not a state channel. A weight is an integer from 0, and a
// channel's weights add up to at most 2147483647. Entries, properties, groups and subgroups not in
// the file do not exist. A missing file, invalid JSON or any other field is reported on standard
// error and the stand-ins behave as if no description were given.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mac_system_standin {

inline constexpr const char* kSocDescriptionVariable = "VEXLO_SOC_DESCRIPTION";

// IOKit objects handed out and not yet released, in this process.
[[nodiscard]] std::size_t live_io_object_count();
// IOReportCreateSamples calls made so far in this process.
[[nodiscard]] std::uint64_t raw_sample_count();
// Send rights to the host port that mach_host_self() handed out and mach_port_deallocate() has
// not taken back, in this process.
[[nodiscard]] std::int64_t held_host_port_rights();

}  // namespace mac_system_standin
