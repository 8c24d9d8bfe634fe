// The process calls whose form differs between Linux and macOS, for the code that starts and
// watches child processes (the font agent's client, the launcher) and for the agent and the
// launcher themselves. Each platform's form is in its own file beside this one
// (process_calls_linux.cc, process_calls_mac.cc).
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <cstddef>
#include <csignal>

namespace platform {

// The environment a child should inherit. A loadable module cannot rely on the `environ` symbol
// on macOS, where only the main program has it.
[[nodiscard]] char** process_environment();

// A pipe whose two ends are closed on exec, made so at once where the system allows; false with
// errno set on failure.
[[nodiscard]] bool open_cloexec_pipe(int fds[2]);

// Takes back every pending instance of `signal`, which the calling thread must have blocked, so
// that unblocking it delivers nothing.
void discard_pending_signal(int signal);

// A descriptor that becomes readable when the child `pid` exits, or -1 where the system has none
// (the caller then polls). The caller closes it.
[[nodiscard]] int open_exit_notice(pid_t pid);

// Asks the allocator to keep large blocks in the heap instead of mapping and unmapping each, for a
// short-lived process that allocates and frees the same large arrays again and again. Where the
// allocator has no such switch this does nothing.
void keep_large_blocks_in_heap();

// Arranges for a child started with `actions` and `flags` to hold descriptors 0 to `count` - 1
// (which earlier actions set up) and none other of ours, where the system offers a way to say so;
// 0 or an error number. Either way our own descriptors are close-on-exec.
[[nodiscard]] int pass_only_first_descriptors(posix_spawn_file_actions_t* actions, short* flags, int count);

// Caps this process's address space at `bytes`, where the system enforces such a cap; a failed
// allocation then fails instead of taking the machine's memory. False where there is none.
bool limit_address_space(std::size_t bytes);

// Whether the calling thread is the one the process started on, where an application's message
// loop must run.
[[nodiscard]] bool on_main_thread();

}  // namespace platform
