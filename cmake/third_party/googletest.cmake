# GoogleTest for the Apple build's tests, under the names of CMake's FindGTest, so that
# vexlo_gtest() reads the same on every platform.
set(googletest_dir "${VEXLO_THIRD_PARTY_SOURCES}/googletest/googletest")
add_library(third_party_gtest STATIC ${googletest_dir}/src/gtest-all.cc)
target_include_directories(third_party_gtest SYSTEM PUBLIC ${googletest_dir}/include)
target_include_directories(third_party_gtest PRIVATE ${googletest_dir})
target_link_libraries(third_party_gtest PUBLIC Threads::Threads)
# Test programs export nothing, so GoogleTest's symbols may stay as they are.
set_target_properties(third_party_gtest PROPERTIES CXX_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF)
add_library(GTest::gtest ALIAS third_party_gtest)

add_library(third_party_gtest_main STATIC ${googletest_dir}/src/gtest_main.cc)
target_link_libraries(third_party_gtest_main PUBLIC third_party_gtest)
add_library(GTest::gtest_main ALIAS third_party_gtest_main)
