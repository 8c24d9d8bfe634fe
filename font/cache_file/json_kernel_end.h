// Closes what json_kernel_begin.h opened.
#ifdef VEXLO_JSON_KERNEL_HASWELL
#include "simdjson/haswell/end.h"
#endif
#undef VEXLO_JSON_KERNEL
#undef VEXLO_JSON_ONDEMAND
