// Opens the simdjson kernel that the reader in this translation unit is compiled for; closed by
// json_kernel_end.h. Included once per translation unit, after every other header.
//
// simdjson picks the kernel of its On-Demand front end when it is compiled, from the target flags:
// without -mavx2 that is its portable scalar kernel, while its structural pass picks the best
// kernel at run time. The reader is therefore compiled twice: once for the built-in kernel, and
// once, with VEXLO_JSON_KERNEL_HASWELL, for the AVX2 kernel, inside simdjson's own target region.
// Only the region's functions get AVX2 code, and every one of them lies in a namespace of that
// kernel (simdjson::haswell, font_lib::json_haswell), so no inline function shared with the rest
// of the program is ever compiled for AVX2: the linker cannot hand an AVX2 copy to a caller on an
// older processor. The kernel is chosen at run time in font_json_reader_dispatch.cc.
#include <simdjson.h>

#ifdef VEXLO_JSON_KERNEL_HASWELL
#if !SIMDJSON_IMPLEMENTATION_HASWELL || SIMDJSON_CAN_ALWAYS_RUN_HASWELL
#error "the AVX2 reader is only compiled where simdjson's built-in kernel is another one"
#endif
// simdjson's headers compile the On-Demand front end for its built-in kernel only; its generic
// sources, written to be included once per kernel, give the AVX2 one.
#include "simdjson/haswell/begin.h"
// simdjson forces its functions inline. A few of them (an empty field's parts) are called from
// std::pair's constructor, a template defined outside the region: forced inlining across the
// target boundary is an error, an ordinary call is not. Within the region the compiler still
// inlines them on its own.
#pragma push_macro("simdjson_inline")
#undef simdjson_inline
#define simdjson_inline inline
#include "simdjson/generic/implementation_simdjson_result_base.h"
#include "simdjson/generic/ondemand.h"
#include "simdjson/generic/implementation_simdjson_result_base-inl.h"
// The definitions of simdjson/generic/ondemand-inl.h but its serialisation, which defines a
// helper outside the kernel's namespace a second time and is not used here.
#include "simdjson/generic/ondemand/json_type-inl.h"
#include "simdjson/generic/ondemand/logger-inl.h"
#include "simdjson/generic/ondemand/raw_json_string-inl.h"
#include "simdjson/generic/ondemand/token_iterator-inl.h"
#include "simdjson/generic/ondemand/json_iterator-inl.h"
#include "simdjson/generic/ondemand/value_iterator-inl.h"
#include "simdjson/generic/ondemand/array_iterator-inl.h"
#include "simdjson/generic/ondemand/object_iterator-inl.h"
#include "simdjson/generic/ondemand/array-inl.h"
#include "simdjson/generic/ondemand/document-inl.h"
#include "simdjson/generic/ondemand/value-inl.h"
#include "simdjson/generic/ondemand/field-inl.h"
#include "simdjson/generic/ondemand/object-inl.h"
#include "simdjson/generic/ondemand/parser-inl.h"
#include "simdjson/generic/ondemand/document_stream-inl.h"
#pragma pop_macro("simdjson_inline")
#define VEXLO_JSON_KERNEL json_haswell
#define VEXLO_JSON_ONDEMAND simdjson::haswell::ondemand
#else
#define VEXLO_JSON_KERNEL json_builtin
#define VEXLO_JSON_ONDEMAND simdjson::builtin::ondemand
#endif
