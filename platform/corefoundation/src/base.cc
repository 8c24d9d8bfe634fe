// Linux stand-in for CoreFoundation: retain/release and the type-independent calls.
#include "object.h"

#include <cstdio>
#include <cstdlib>

namespace cf_standin {

void Fault(const char* what) {
  std::fprintf(stderr, "CoreFoundation stand-in: fault: %s\n", what);
  std::abort();
}

}  // namespace cf_standin

using cf_standin::Fault;
using cf_standin::FromRef;

CFTypeRef CFRetain(CFTypeRef ref) {
  if (ref == nullptr) Fault("CFRetain(NULL)");
  FromRef(ref)->retain_count.fetch_add(1, std::memory_order_relaxed);
  return ref;
}

void CFRelease(CFTypeRef ref) {
  if (ref == nullptr) Fault("CFRelease(NULL)");
  const cf_standin::Object* object = FromRef(ref);
  if (object->immortal) return;
  // The last claim frees the object; the acquire half orders the other threads' uses before it.
  if (object->retain_count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete object;
  }
}

CFIndex CFGetRetainCount(CFTypeRef ref) {
  if (ref == nullptr) Fault("CFGetRetainCount(NULL)");
  return FromRef(ref)->retain_count.load(std::memory_order_relaxed);
}

CFTypeID CFGetTypeID(CFTypeRef ref) {
  if (ref == nullptr) Fault("CFGetTypeID(NULL)");
  return FromRef(ref)->type_id;
}

Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
  if (a == nullptr || b == nullptr) Fault("CFEqual with NULL");
  if (a == b) return true;
  const cf_standin::Object* left = FromRef(a);
  const cf_standin::Object* right = FromRef(b);
  return left->type_id == right->type_id && left->Equals(*right);
}
