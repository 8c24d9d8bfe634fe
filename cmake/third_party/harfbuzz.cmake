# HarfBuzz as its single-file build, with its FreeType integration. The HAVE_ answers are the ones
# its own build finds on Linux and macOS with FreeType 2.12 and later; without the FT_ ones hb-ft
# would not follow a variable face's coordinates.
set(harfbuzz_dir "${VEXLO_THIRD_PARTY_SOURCES}/harfbuzz")
add_library(third_party_harfbuzz STATIC ${harfbuzz_dir}/src/harfbuzz.cc)
target_include_directories(third_party_harfbuzz SYSTEM PUBLIC ${harfbuzz_dir}/src)
target_compile_definitions(third_party_harfbuzz PRIVATE
  HAVE_FREETYPE=1 HAVE_FT_GET_VAR_BLEND_COORDINATES=1 HAVE_FT_SET_VAR_BLEND_COORDINATES=1
  HAVE_FT_DONE_MM_VAR=1 HAVE_FT_GET_TRANSFORM=1
  HAVE_PTHREAD=1 HAVE_ATEXIT=1 HAVE_MMAP=1 HAVE_SYS_MMAN_H=1 HAVE_UNISTD_H=1 HAVE_SYSCONF=1
  HAVE_GETPAGESIZE=1 HAVE_MPROTECT=1)
target_link_libraries(third_party_harfbuzz PUBLIC third_party_freetype Threads::Threads)
add_library(ThirdParty::HarfBuzz ALIAS third_party_harfbuzz)
