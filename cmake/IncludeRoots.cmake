# A target's sources find the headers of its own folder and of the targets it links, and no
# others. Each target exposes its folders through an include root of its own: a folder in the
# build tree holding a link to each of those folders alone. An include that runs against the
# direction of the links names a file the compiler cannot find, so a back-edge fails the build
# instead of growing quietly. Paths are relative to the repository root; a folder is included by
# its last component ("base/utf8.h", "cache_file/font_limits.h").
function(vexlo_include_root target)
  set(root ${PROJECT_BINARY_DIR}/include_roots/${target})
  file(MAKE_DIRECTORY ${root})
  foreach(entry IN LISTS ARGN)
    get_filename_component(name ${entry} NAME)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${entry} ${root}/${name} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
