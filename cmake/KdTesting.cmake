# kd_add_test(NAME SOURCES file... [LIBS lib...])
# One GoogleTest executable in bin/, its tests discovered when ctest runs;
# its main (tests/test_main.cpp) turns the platform's test switches on.
function(kd_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock kd_test_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE KD_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KD_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Each test program keeps kdscan's saved settings and state in a home of
  # its own under the build tree, never in the person's, so that one test's
  # confirmed setup does not become another's starting block.
  # (Set through env(1) as the program's launcher: gtest_discover_tests keeps
  # only the first entry of a list-valued ENVIRONMENT.)
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "/usr/bin/env;XDG_CONFIG_HOME=${home}/config;XDG_STATE_HOME=${home}/state")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300)
endfunction()
