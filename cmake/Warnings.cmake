# Warnings are faults: every target of ours calls vexlo_warnings().
function(vexlo_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Wunused -Woverloaded-virtual -Wconversion -Wsign-conversion
    -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
    $<$<BOOL:${VEXLO_WERROR}>:-Werror>)
endfunction()
option(VEXLO_WERROR "Treat warnings as errors" ON)
