# What differs between the Linux and the macOS build of the module, side by side: the source that
# names the current thread, and how the linker is told which symbols to export.

if(APPLE)
  set(DESKTOP_NATIVE_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/thread_id_mac.cc)
else()
  set(DESKTOP_NATIVE_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/thread_id_linux.cc)
endif()

# The symbols the module exports are listed once in exports.map (a GNU version script). Apple's
# linker takes a plain list of the symbols under their Mach-O names, with a leading underscore,
# which is made from it here.
if(APPLE)
  file(READ ${CMAKE_CURRENT_LIST_DIR}/exports.map export_map)
  string(REGEX MATCH "global:([^:]*)local:" export_globals "${export_map}")
  string(REGEX REPLACE "[ \t\r\n]" "" export_globals "${CMAKE_MATCH_1}")
  string(REGEX REPLACE ";$" "" export_globals "${export_globals}")
  list(TRANSFORM export_globals PREPEND "_")
  list(JOIN export_globals "\n" export_list)
  set(DESKTOP_NATIVE_EXPORTED_SYMBOLS ${CMAKE_CURRENT_BINARY_DIR}/exported_symbols.txt)
  file(CONFIGURE OUTPUT ${DESKTOP_NATIVE_EXPORTED_SYMBOLS} CONTENT "${export_list}\n")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS exports.map)
endif()

# No undefined symbols: a Node-API function called directly instead of through the table would
# otherwise only show up as a load failure in the host. The module finds every Node-API function
# in the host at load time, so it needs no lazy binding to node's symbols on Apple either (no
# "-undefined dynamic_lookup").
function(desktop_native_link_exports target)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/exports.map)
  if(APPLE)
    target_link_options(${target} PRIVATE
      -Wl,-undefined,error -Wl,-exported_symbols_list,${DESKTOP_NATIVE_EXPORTED_SYMBOLS})
  else()
    target_link_options(${target} PRIVATE
      -Wl,--no-undefined -Wl,--version-script=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/exports.map)
  endif()
endfunction()
