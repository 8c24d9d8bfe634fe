#include "internal_failure.h"

#include <pthread.h>

#include <array>
#include <cstdio>
#include <utility>

#include "thread_id.h"

namespace desktop_native {
namespace {

// "'name' (id N)" when the thread has a name, otherwise "id N", N being the kernel's id that a
// debugger or `top -H` shows. Both, because the threads of the host's worker pool inherit the name
// of the JavaScript thread that started them ("node"), so the name alone does not tell them apart.
// pthread_getname_np takes the same three arguments on Linux and macOS.
std::string thread_label() {
  std::array<char, 64> name{};
  const std::string id = "id " + std::to_string(current_thread_id());
  if (::pthread_getname_np(::pthread_self(), name.data(), name.size()) == 0 && name[0] != '\0') {
    return "'" + std::string(name.data()) + "' (" + id + ")";
  }
  return id;
}

void write_diagnostic(const std::optional<std::string>& text, const base::SourceLocation& where) {
  const std::string thread = thread_label();
  // One fprintf call, so that lines of two threads failing at once do not interleave.
  std::fprintf(stderr, "desktop_native: thread %s hit an internal failure at %s:%u:%u (%s)%s%s\n",
               thread.c_str(), where.file_name(), static_cast<unsigned>(where.line()),
               static_cast<unsigned>(where.column()), where.function_name(), text ? ": " : "",
               text ? text->c_str() : "");
}

}  // namespace

InternalFailure::InternalFailure(std::optional<std::string> text, base::SourceLocation where) noexcept
    : text_(std::move(text)), where_(where) {}

const char* InternalFailure::what() const noexcept {
  return text_ ? text_->c_str() : "internal failure";
}

InternalFailure make_internal_failure(std::optional<std::string> text,
                                      base::SourceLocation where) noexcept {
  write_diagnostic(text, where);
  return InternalFailure(std::move(text), where);
}

void raise_internal_failure(std::string text, base::SourceLocation where) {
  throw make_internal_failure(std::move(text), where);
}

InternalFailure capture_internal_failure(base::SourceLocation where) noexcept {
  try {
    throw;
  } catch (const InternalFailure& failure) {
    return failure;
  } catch (const std::exception& foreign) {
    return make_internal_failure(std::string(foreign.what()), where);
  } catch (...) {
    return make_internal_failure(std::nullopt, where);
  }
}

}  // namespace desktop_native
