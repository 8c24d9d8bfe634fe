# simdjson's amalgamated build: one source file, every kernel, the best one chosen at run time.
# Its unamalgamated headers come after the amalgamated one, so that <simdjson.h> stays the
# amalgamation; they are there for the generic On-Demand sources, which the catalogue's reader
# compiles once more for the AVX2 kernel (font/cache_file/json_kernel_begin.h).
set(simdjson_dir "${VEXLO_THIRD_PARTY_SOURCES}/simdjson/singleheader")
add_library(third_party_simdjson STATIC ${simdjson_dir}/simdjson.cpp)
target_include_directories(third_party_simdjson SYSTEM PUBLIC ${simdjson_dir}
                           "${VEXLO_THIRD_PARTY_SOURCES}/simdjson/include")
target_link_libraries(third_party_simdjson PUBLIC Threads::Threads)
add_library(ThirdParty::simdjson ALIAS third_party_simdjson)
