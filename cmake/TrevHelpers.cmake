# trev_library(NAME FOLDER [DEPS ...])
#   A static library of every .cpp directly in FOLDER (not its tests/), with FOLDER's parent on the include path,
#   so code includes "core/log_channels.h".
function(trev_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # No code yet: an interface library, so that what links it already builds.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# Test code is most of what the build compiles, so it is compiled as cheaply as it can be without losing anything a
# failing test needs:
# - line tables for its debug information (-g1): failure messages, stack traces and sanitizer reports keep every
#   function, file and line;
# - one precompiled header for all of it (GoogleTest and the standard headers), made once by trev_test_pch;
# - unity batches: TREV_TEST_BATCH sources of a test program compiled as one. Sources of one test program therefore
#   share a namespace: a helper two of them need belongs in tests/fixtures/, and file-local names must differ.
set(TREV_TEST_BATCH 8 CACHE STRING "Test sources compiled together as one unit (1: each on its own)")

# trev_test_flags(TARGET [APART REGEX])
#   The flags of test code, the shared precompiled header and the unity batches. Sources whose names match REGEX are
#   batched only among themselves (for headers that can't meet in one unit).
function(trev_test_flags target)
  cmake_parse_arguments(ARG "" "APART" "" ${ARGN})
  target_compile_options(${target} PRIVATE -g1)
  if(NOT target STREQUAL trev_test_pch)
    target_precompile_headers(${target} REUSE_FROM trev_test_pch)
  endif()
  get_target_property(sources ${target} SOURCES)
  set(counts 0 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(base ${source} NAME)
    set(set 0)
    if(ARG_APART AND base MATCHES "${ARG_APART}")
      set(set 1)
    endif()
    list(GET counts ${set} n)
    math(EXPR batch "${n} / ${TREV_TEST_BATCH}")
    math(EXPR n "${n} + 1")
    list(REMOVE_AT counts ${set})
    list(INSERT counts ${set} ${n})
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${set}_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

add_library(trev_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/test_pch.cpp)
target_link_libraries(trev_test_pch PRIVATE GTest::gtest GTest::gmock)
target_precompile_headers(trev_test_pch PRIVATE
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <array> <cmath> <cstdint> <cstring> <filesystem> <functional> <map> <memory> <optional> <random>
  <set> <string> <string_view> <utility> <vector>)
trev_test_flags(trev_test_pch)

# trev_tests(NAME [DEPS ...])
#   One GoogleTest program of every .cpp in the current folder's tests/, linked with the shared test fixtures and
#   registered test by test with CTest.
#   APART REGEX: see trev_test_flags.
function(trev_tests name)
  cmake_parse_arguments(ARG "" "APART" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} trev_fixtures GTest::gtest GTest::gtest_main GTest::gmock)
  trev_test_flags(${name} APART "${ARG_APART}")
  # SDL's dummy drivers: no test opens a real window or sound device.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()
