// A host that loads the module the way node does but offers almost none of Node-API: only
// napi_get_version, and that reports version 7. The module must warn about the version and every
// function it cannot find, and end the process with a message when registration calls the first
// missing one (napi_create_function).
//   host_without_node_api MODULE_PATH
#include <dlfcn.h>
#include <node_api.h>

#include <cstdio>

extern "C" __attribute__((visibility("default"))) napi_status napi_get_version(node_api_basic_env /*env*/,
                                                                               uint32_t* result) {
  *result = 7;
  return napi_ok;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: host_without_node_api MODULE_PATH\n");
    return 2;
  }
  void* module = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", argv[1], ::dlerror());
    return 2;
  }
  using Register = napi_value (*)(napi_env, napi_value);
  void* entry = ::dlsym(module, "napi_register_module_v1");
  if (entry == nullptr) {
    std::fprintf(stderr, "no napi_register_module_v1 in %s\n", argv[1]);
    return 2;
  }
  // Any distinct pointers do: the only function that receives them here ignores them.
  int env_stand_in = 0;
  int exports_stand_in = 0;
  reinterpret_cast<Register>(entry)(reinterpret_cast<napi_env>(&env_stand_in),
                                    reinterpret_cast<napi_value>(&exports_stand_in));
  std::fprintf(stderr, "registration returned\n");
  return 0;
}
