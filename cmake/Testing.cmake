include(GoogleTest)

# vexlo_gtest(<name> SOURCES <file>...
#             [LIBS <library>...] [DEFINITIONS <definition>...] [DEPENDS <target>...]
#             [TEST_PREFIX <prefix>] [DISCOVERY_TIMEOUT <seconds>] [TIMEOUT <seconds>]
#             [PROPERTIES <property> <value>...])
#
# A GoogleTest executable with GoogleTest's main and our warnings, each of its tests registered
# with CTest. The tests are listed when CTest runs (PRE_TEST), so building never runs a test
# binary. TIMEOUT and PROPERTIES apply to every test of the binary; DEPENDS names what has to be
# built before its tests run, such as the programs they start.
function(vexlo_gtest name)
  cmake_parse_arguments(PARSE_ARGV 1 arg
    ""
    "TEST_PREFIX;DISCOVERY_TIMEOUT;TIMEOUT"
    "SOURCES;LIBS;DEFINITIONS;DEPENDS;PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS OR arg_KEYWORDS_MISSING_VALUES)
    message(FATAL_ERROR "vexlo_gtest(${name}): cannot read ${arg_UNPARSED_ARGUMENTS} ${arg_KEYWORDS_MISSING_VALUES}")
  endif()
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "vexlo_gtest(${name}): no SOURCES")
  endif()

  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest_main)
  if(arg_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  endif()
  if(arg_DEPENDS)
    add_dependencies(${name} ${arg_DEPENDS})
  endif()
  vexlo_warnings(${name})

  set(discovery DISCOVERY_MODE PRE_TEST)
  if(DEFINED arg_TEST_PREFIX)
    list(APPEND discovery TEST_PREFIX "${arg_TEST_PREFIX}")
  endif()
  if(DEFINED arg_DISCOVERY_TIMEOUT)
    list(APPEND discovery DISCOVERY_TIMEOUT ${arg_DISCOVERY_TIMEOUT})
  endif()
  set(properties ${arg_PROPERTIES})
  if(DEFINED arg_TIMEOUT)
    list(APPEND properties TIMEOUT ${arg_TIMEOUT})
  endif()
  if(properties)
    list(APPEND discovery PROPERTIES ${properties})
  endif()
  gtest_discover_tests(${name} ${discovery})
endfunction()
