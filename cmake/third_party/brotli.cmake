# Brotli's decoder only: FreeType needs it to unpack WOFF2 files.
set(brotli_dir "${VEXLO_THIRD_PARTY_SOURCES}/brotli/c")
add_library(third_party_brotlidec STATIC
  ${brotli_dir}/common/constants.c
  ${brotli_dir}/common/context.c
  ${brotli_dir}/common/dictionary.c
  ${brotli_dir}/common/platform.c
  ${brotli_dir}/common/transform.c
  ${brotli_dir}/dec/bit_reader.c
  ${brotli_dir}/dec/decode.c
  ${brotli_dir}/dec/huffman.c
  ${brotli_dir}/dec/state.c)
target_include_directories(third_party_brotlidec SYSTEM PUBLIC ${brotli_dir}/include)
