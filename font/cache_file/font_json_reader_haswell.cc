// The reader once more, for simdjson's AVX2 kernel (json_kernel_begin.h says why).
#include "cache_file/font_json_reader_kernels.h"

#if VEXLO_JSON_READER_HASWELL
#define VEXLO_JSON_KERNEL_HASWELL 1
#include "font_json_reader.cc"  // NOLINT(bugprone-suspicious-include)
#endif
