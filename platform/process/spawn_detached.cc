/*
 * Starts a program, found through PATH by posix_spawnp, with the given arguments and this
 * process's environment, and does not wait for it. The child's standard input, output and error
 * are tied to /dev/null, and SIGPIPE goes back to its default action in it. FileActions and
 * Attributes wrap the two spawn objects so that each early return destroys what was set up. Every
 * failure comes back as an error number in the generic category, and the child's id is dropped, so
 * nothing here waits for or reaps the child.
 */
#include "process/spawn_detached.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

#include <cerrno>

#include "process/process_calls.h"

namespace platform {
namespace {

// Owns the file actions so that every exit path destroys them.
class FileActions {
 public:
  FileActions() { error_ = posix_spawn_file_actions_init(&actions_); }
  ~FileActions() {
    if (error_ == 0) posix_spawn_file_actions_destroy(&actions_);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  int init_error() const { return error_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  int error_ = 0;
};

// Owns the attributes likewise. An ignored signal stays ignored across exec; the launcher ignores
// SIGPIPE for itself, and the program it starts gets the default back.
class Attributes {
 public:
  Attributes() {
    error_ = posix_spawnattr_init(&attributes_);
    if (error_ != 0) return;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    error_ = posix_spawnattr_setsigdefault(&attributes_, &defaults);
    // Without POSIX_SPAWN_SETSIGDEF the default set is not applied, so the flag is set only once
    // the set is in place.
    if (error_ == 0) error_ = posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF);
  }
  ~Attributes() { posix_spawnattr_destroy(&attributes_); }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;

  int init_error() const { return error_; }
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
  int error_ = 0;
};

int connect_to_null_device(posix_spawn_file_actions_t* actions) {
  if (int error = posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0)) return error;
  if (int error = posix_spawn_file_actions_addopen(actions, 1, "/dev/null", O_WRONLY, 0)) return error;
  // Actions run in order in the child, so descriptor 2 becomes a copy of the already opened 1 and
  // shares its open file.
  return posix_spawn_file_actions_adddup2(actions, 1, 2);
}

}  // namespace

std::error_code spawn_detached(const std::string& program, const std::vector<std::string>& arguments) {
  FileActions actions;
  if (actions.init_error() != 0) return {actions.init_error(), std::generic_category()};
  if (int error = connect_to_null_device(actions.get())) return {error, std::generic_category()};

  // posix_spawnp takes char* const[]; it does not write through them.
  std::vector<char*> argv;
  // Two extra slots: argv[0], which is the program string, and the terminating null.
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const Attributes attributes;
  if (attributes.init_error() != 0) return {attributes.init_error(), std::generic_category()};

  pid_t child = 0;
  // posix_spawnp returns its error number instead of setting errno.
  if (int error = posix_spawnp(&child, program.c_str(), actions.get(), attributes.get(), argv.data(),
                               process_environment())) {
    return {error, std::generic_category()};
  }
  return {};
}

}  // namespace platform
