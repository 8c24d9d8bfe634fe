# Cross build for macOS from Linux, with Debian's clang, lld and LLVM tools (version 16) and an
# Xcode SDK from elsewhere, named by MACOS_SDK (a folder laid out as Xcode's MacOSX.sdk:
# usr/include, usr/lib/*.tbd, System/Library/Frameworks). scripts/macos runs it:
#
#   cmake -S . -B build-macos -G Ninja --toolchain cmake/macos-cross.cmake -DMACOS_SDK=<sdk>
#
# The build is universal as on a Mac: clang's Darwin driver compiles each file once per
# architecture of CMAKE_OSX_ARCHITECTURES and joins the objects with lipo (llvm-lipo, reached
# through -B), ld64.lld links each architecture, and llvm-libtool-darwin keeps the archives
# universal, where ar would not.

set(CMAKE_SYSTEM_NAME Darwin)
# Darwin 20 is macOS 11, the oldest system the deliverables support.
set(CMAKE_SYSTEM_VERSION 20.1)

if(NOT MACOS_SDK AND DEFINED ENV{MACOS_SDK})
  set(MACOS_SDK "$ENV{MACOS_SDK}")
endif()
if(NOT MACOS_SDK OR NOT EXISTS "${MACOS_SDK}/usr/include/stdio.h")
  message(FATAL_ERROR "MACOS_SDK must name a macOS SDK (a folder with usr/include and "
                      "System/Library/Frameworks); got \"${MACOS_SDK}\"")
endif()
set(MACOS_SDK "${MACOS_SDK}" CACHE PATH "The macOS SDK the cross build compiles and links against")
# try_compile projects read this file again and need the same answers.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MACOS_SDK VEXLO_MACOS_COMPILE_ONLY)
set(CMAKE_OSX_SYSROOT "${MACOS_SDK}" CACHE PATH "" FORCE)

set(VEXLO_LLVM_VERSION 16)
set(VEXLO_LLVM_BIN "/usr/lib/llvm-${VEXLO_LLVM_VERSION}/bin")
foreach(tool clang clang++ ld64.lld llvm-lipo llvm-libtool-darwin llvm-ar llvm-install-name-tool)
  if(NOT EXISTS "${VEXLO_LLVM_BIN}/${tool}")
    message(FATAL_ERROR "${VEXLO_LLVM_BIN}/${tool} is missing: install Debian's clang-${VEXLO_LLVM_VERSION}, "
                        "lld-${VEXLO_LLVM_VERSION} and llvm-${VEXLO_LLVM_VERSION}")
  endif()
endforeach()
set(CMAKE_C_COMPILER "${VEXLO_LLVM_BIN}/clang")
set(CMAKE_CXX_COMPILER "${VEXLO_LLVM_BIN}/clang++")
set(CMAKE_OBJCXX_COMPILER "${VEXLO_LLVM_BIN}/clang++")
# A Darwin triple selects clang's Darwin driver; -arch from CMAKE_OSX_ARCHITECTURES then picks the
# architectures, and -mmacosx-version-min from CMAKE_OSX_DEPLOYMENT_TARGET the oldest system.
foreach(lang C CXX OBJCXX)
  set(CMAKE_${lang}_COMPILER_TARGET arm64-apple-macos)
endforeach()
set(CMAKE_AR "${VEXLO_LLVM_BIN}/llvm-ar" CACHE FILEPATH "")
set(CMAKE_RANLIB "${VEXLO_LLVM_BIN}/llvm-ranlib" CACHE FILEPATH "")
set(CMAKE_INSTALL_NAME_TOOL "${VEXLO_LLVM_BIN}/llvm-install-name-tool" CACHE FILEPATH "")
set(VEXLO_LIPO "${VEXLO_LLVM_BIN}/llvm-lipo" CACHE FILEPATH "llvm-lipo, for the Mach-O checks")

# The driver runs "lipo" by that name; LLVM's is llvm-lipo, so a folder of the build names it so.
set(vexlo_driver_tools "${CMAKE_BINARY_DIR}/macos-driver-tools")
file(MAKE_DIRECTORY "${vexlo_driver_tools}")
file(CREATE_LINK "${VEXLO_LLVM_BIN}/llvm-lipo" "${vexlo_driver_tools}/lipo" SYMBOLIC)

# AppleClang defines the deployment target's macro that newer SDKs' <AvailabilityInternal.h>
# reads (__ENVIRONMENT_OS_VERSION_MIN_REQUIRED__); clang 16 defines only the older
# __ENVIRONMENT_MAC_OS_X_VERSION_MIN_REQUIRED__. Without it, those headers take the minimum to be
# 0 and every availability check passes unseen.
if(NOT CMAKE_OSX_DEPLOYMENT_TARGET)
  set(CMAKE_OSX_DEPLOYMENT_TARGET 11.0)
endif()
string(REPLACE "." ";" vexlo_version_parts "${CMAKE_OSX_DEPLOYMENT_TARGET}.0.0")
list(GET vexlo_version_parts 0 vexlo_major)
list(GET vexlo_version_parts 1 vexlo_minor)
list(GET vexlo_version_parts 2 vexlo_patch)
math(EXPR vexlo_min_required "${vexlo_major} * 10000 + ${vexlo_minor} * 100 + ${vexlo_patch}")

set(vexlo_flags "-B${vexlo_driver_tools}/ -D__ENVIRONMENT_OS_VERSION_MIN_REQUIRED__=${vexlo_min_required}")
foreach(lang C CXX OBJCXX)
  set(CMAKE_${lang}_FLAGS_INIT "${vexlo_flags}")
  # Archives: llvm-libtool-darwin takes the universal objects as they are; it also writes the
  # table of contents, so there is no ranlib step.
  set(CMAKE_${lang}_ARCHIVE_CREATE
      "${VEXLO_LLVM_BIN}/llvm-libtool-darwin -static -no_warning_for_no_symbols -o <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "")
  set(CMAKE_${lang}_ARCHIVE_FINISH "")
endforeach()
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld")
endforeach()

# A compile-only pass (an SDK of headers without the libraries' stubs, such as a newer one to
# check the sources against): the configure checks stop at compiling, since nothing can link.
option(VEXLO_MACOS_COMPILE_ONLY "The SDK has headers only: compile, never link" OFF)
if(VEXLO_MACOS_COMPILE_ONLY)
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
endif()

# Libraries and headers from the SDK only; programs (node, python3) from this machine.
set(CMAKE_FIND_ROOT_PATH "${MACOS_SDK}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
