# FreeType with the modules of its default set (include/freetype/config/ftmodule.h), its own copy
# of zlib for WOFF (so that no zlib of the host's is ever called) and Brotli for WOFF2. Without
# bzip2, PNG and HarfBuzz: no caller opens bzip2-compressed bitmap fonts, renders colour bitmaps or
# asks the auto-hinter for OpenType features.
set(freetype_dir "${VEXLO_THIRD_PARTY_SOURCES}/freetype")
add_library(third_party_freetype STATIC
  ${freetype_dir}/src/autofit/autofit.c
  ${freetype_dir}/src/base/ftbase.c
  ${freetype_dir}/src/base/ftbbox.c
  ${freetype_dir}/src/base/ftbdf.c
  ${freetype_dir}/src/base/ftbitmap.c
  ${freetype_dir}/src/base/ftcid.c
  ${freetype_dir}/src/base/ftdebug.c
  ${freetype_dir}/src/base/ftfstype.c
  ${freetype_dir}/src/base/ftgasp.c
  ${freetype_dir}/src/base/ftglyph.c
  ${freetype_dir}/src/base/ftgxval.c
  ${freetype_dir}/src/base/ftinit.c
  ${freetype_dir}/src/base/ftmm.c
  ${freetype_dir}/src/base/ftotval.c
  ${freetype_dir}/src/base/ftpatent.c
  ${freetype_dir}/src/base/ftpfr.c
  ${freetype_dir}/src/base/ftstroke.c
  ${freetype_dir}/src/base/ftsynth.c
  ${freetype_dir}/src/base/fttype1.c
  ${freetype_dir}/src/base/ftwinfnt.c
  ${freetype_dir}/src/bdf/bdf.c
  ${freetype_dir}/src/cache/ftcache.c
  ${freetype_dir}/src/cff/cff.c
  ${freetype_dir}/src/cid/type1cid.c
  ${freetype_dir}/src/gzip/ftgzip.c
  ${freetype_dir}/src/lzw/ftlzw.c
  ${freetype_dir}/src/pcf/pcf.c
  ${freetype_dir}/src/pfr/pfr.c
  ${freetype_dir}/src/psaux/psaux.c
  ${freetype_dir}/src/pshinter/pshinter.c
  ${freetype_dir}/src/psnames/psnames.c
  ${freetype_dir}/src/raster/raster.c
  ${freetype_dir}/src/sdf/sdf.c
  ${freetype_dir}/src/sfnt/sfnt.c
  ${freetype_dir}/src/smooth/smooth.c
  ${freetype_dir}/src/svg/svg.c
  ${freetype_dir}/src/truetype/truetype.c
  ${freetype_dir}/src/type1/type1.c
  ${freetype_dir}/src/type42/type42.c
  ${freetype_dir}/src/winfonts/winfnt.c
  # The POSIX stream, which maps font files instead of reading them through stdio.
  ${freetype_dir}/builds/unix/ftsystem.c)

# builds/unix/ftsystem.c wants the ftconfig.h that FreeType's configure script writes from
# ftconfig.h.in; the two answers it needs hold on every system we build for.
set(freetype_config_dir "${CMAKE_CURRENT_BINARY_DIR}/freetype-config")
file(READ "${freetype_dir}/builds/unix/ftconfig.h.in" ftconfig)
string(REGEX REPLACE "#undef +(HAVE_UNISTD_H|HAVE_FCNTL_H)" "#define \\1 1" ftconfig "${ftconfig}")
file(CONFIGURE OUTPUT "${freetype_config_dir}/freetype/config/ftconfig.h" CONTENT "${ftconfig}" @ONLY)
# Our option header takes FreeType's defaults and adds Brotli.
file(CONFIGURE OUTPUT "${freetype_config_dir}/vexlo_ftoption.h" CONTENT [[
#ifndef VEXLO_FTOPTION_H_
#define VEXLO_FTOPTION_H_
#include <freetype/config/ftoption.h>
#define FT_CONFIG_OPTION_USE_BROTLI
#endif
]] @ONLY)

target_include_directories(third_party_freetype BEFORE PRIVATE ${freetype_config_dir})
target_include_directories(third_party_freetype SYSTEM PUBLIC ${freetype_dir}/include)
target_compile_definitions(third_party_freetype
  PRIVATE FT2_BUILD_LIBRARY
  PUBLIC "FT_CONFIG_OPTIONS_H=<${freetype_config_dir}/vexlo_ftoption.h>")
target_link_libraries(third_party_freetype PRIVATE third_party_brotlidec)
add_library(ThirdParty::Freetype ALIAS third_party_freetype)
