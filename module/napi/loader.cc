#include "napi/loader.h"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <type_traits>

namespace desktop_native::napi {
namespace {

// A symbol name usable as a template argument, so that each placeholder knows whom it stands for.
template <std::size_t N>
struct SymbolName {
  std::array<char, N> text{};
  consteval SymbolName(const char (&name)[N]) {  // NOLINT: implicit so that "napi_x" converts
    for (std::size_t i = 0; i < N; ++i) text[i] = name[i];
  }
};

[[noreturn]] void symbol_not_loaded(const char* name) {
  std::fprintf(stderr, "desktop_native: the Node-API symbol %s has not been loaded\n", name);
  std::abort();
}

// clang makes __attribute__((noreturn)) part of a function's type (napi_fatal_error has it), and
// no partial specialisation below matches such a pointer. Deduction drops the attribute, as a
// function pointer conversion; GCC never had it in the type.
template <class Result, class... Args>
auto plain_pointer(Result (*)(Args...)) -> Result (*)(Args...);

template <SymbolName Name, class Pointer>
struct Placeholder;

// Declared noreturn the GNU way, so that clang gives the placeholder a type that fits a noreturn
// slot too; a pointer to it converts to the plain slots.
template <SymbolName Name, class Result, class... Args>
struct Placeholder<Name, Result (*)(Args...)> {
  __attribute__((noreturn)) static Result call(Args...) { symbol_not_loaded(Name.text.data()); }
};

#define DESKTOP_NATIVE_NODE_API_PLACEHOLDER(name) \
  &Placeholder<#name, decltype(plain_pointer(&::name))>::call,
constinit Functions table{DESKTOP_NATIVE_NODE_API_FUNCTIONS(DESKTOP_NATIVE_NODE_API_PLACEHOLDER)};
#undef DESKTOP_NATIVE_NODE_API_PLACEHOLDER

constinit OptionalFunctions optional_table{};

std::atomic<int> resolutions{0};

template <class Pointer>
void resolve(void* image, const char* name, Pointer& slot) {
  void* symbol = image != nullptr ? ::dlsym(image, name) : nullptr;
  if (symbol == nullptr) {
    std::fprintf(stderr,
                 "desktop_native: warning: the host has no Node-API function %s; "
                 "calling it will end the process\n",
                 name);
    return;
  }
  slot = reinterpret_cast<Pointer>(symbol);
}

void resolve_all() {
  // The host's own image: node and Electron export Node-API from their executables. The handle
  // is kept for the life of the process, like the functions found through it.
  void* image = ::dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
  if (image == nullptr) {
    const char* reason = ::dlerror();
    std::fprintf(stderr, "desktop_native: warning: cannot open the host process image: %s\n",
                 reason != nullptr ? reason : "unknown error");
  }
#define DESKTOP_NATIVE_NODE_API_RESOLVE(name) resolve(image, #name, table.name);
  DESKTOP_NATIVE_NODE_API_FUNCTIONS(DESKTOP_NATIVE_NODE_API_RESOLVE)
#undef DESKTOP_NATIVE_NODE_API_RESOLVE
  if (image == nullptr) return;
  const auto optional = [image](const char* name, auto& slot) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(image, name));
  };
  optional("node_api_create_external_string_latin1", optional_table.node_api_create_external_string_latin1);
  optional("node_api_create_external_string_utf16", optional_table.node_api_create_external_string_utf16);
}

void check_version(napi_env env) {
  std::uint32_t version = 0;
  if (table.napi_get_version(env, &version) != napi_ok) {
    // Without a version the host cannot be trusted with any call; there is no way to go on.
    std::fprintf(stderr, "desktop_native: napi_get_version failed; this host cannot run the module\n");
    std::abort();
  }
  if (version < kMinimumVersion) {
    std::fprintf(stderr,
                 "desktop_native: warning: the module needs Node-API version %u or later, the host "
                 "has %u\n",
                 kMinimumVersion, static_cast<unsigned>(version));
  }
}

}  // namespace

void resolve_once(napi_env env) {
  static std::once_flag once;
  std::call_once(once, [env] {
    resolve_all();
    resolutions.fetch_add(1, std::memory_order_relaxed);
    check_version(env);
  });
}

const Functions& host() noexcept { return table; }

const OptionalFunctions& optional_host() noexcept { return optional_table; }

int resolution_count() noexcept { return resolutions.load(std::memory_order_relaxed); }

}  // namespace desktop_native::napi
