# Unity batches: most of what a source costs to compile is the headers it includes, so the sources of a library or a
# test program are compiled TREV_UNITY_BATCH (TREV_TEST_UNITY_BATCH) at a time as one unit. The batches change as
# sources come and go, so the sources of one target share one namespace: file-local names (anonymous namespaces, static functions, types,
# using-directives, macros) must differ across the whole target, not only across a batch. A helper two sources need
# belongs in one place (the lowest library that needs it, or tests/fixtures/ for tests), not in each.
# The one way out: a source that must be compiled on its own (say it defines a macro before an include that changes
# what the header declares) is named in the ALONE list of its trev_library or trev_tests, with a comment saying why.
# Configuring with -DTREV_UNITY_BATCH=1000 -DTREV_TEST_UNITY_BATCH=1000 compiles every target as a single unit and so
# shows every clash at once; both at 1 compile each source on its own.
set(TREV_UNITY_BATCH 8 CACHE STRING "Sources of a library compiled together as one unit (1: each on its own)")
# A test unit's own code is small beside the precompiled header and the project headers each unit loads again (some
# seconds a unit), so test programs are compiled in batches twice as large.
set(TREV_TEST_UNITY_BATCH 16 CACHE STRING "Sources of a test program compiled together as one unit (1: each on its own)")

# trev_unity_batches(TARGET [BATCH N] [APART REGEX] [ALONE SOURCE...])
#   Puts the .cpp sources of TARGET into unity batches of N (default TREV_UNITY_BATCH). Sources whose names match
#   REGEX are batched only among themselves (for headers that can't meet in one unit); the ALONE ones (base names) are
#   compiled on their own.
function(trev_unity_batches target)
  cmake_parse_arguments(ARG "" "APART;BATCH" "ALONE" ${ARGN})
  if(NOT ARG_BATCH)
    set(ARG_BATCH ${TREV_UNITY_BATCH})
  endif()
  get_target_property(sources ${target} SOURCES)
  set(counts 0 0)
  set(bases)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(base ${source} NAME)
    list(APPEND bases ${base})
    if(base IN_LIST ARG_ALONE)
      continue()  # no group: compiled on its own
    endif()
    set(set 0)
    if(ARG_APART AND base MATCHES "${ARG_APART}")
      set(set 1)
    endif()
    list(GET counts ${set} n)
    math(EXPR batch "${n} / ${ARG_BATCH}")
    math(EXPR n "${n} + 1")
    list(REMOVE_AT counts ${set})
    list(INSERT counts ${set} ${n})
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${set}_${batch}")
  endforeach()
  foreach(alone IN LISTS ARG_ALONE)
    if(NOT alone IN_LIST bases)
      message(FATAL_ERROR "${target}: ALONE names ${alone}, which is not one of its sources")
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# trev_library(NAME [DEPS ...] [ALONE SOURCE...])
#   A static library of every .cpp directly in the current folder (not its tests/), with the top of the tree on the
#   include path, so code includes "core/log_channels.h". Its sources are compiled in unity batches (ALONE: see above).
function(trev_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;ALONE" ${ARGN})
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
  trev_unity_batches(${name} ALONE ${ARG_ALONE})
endfunction()

# Test code is most of what the build compiles, so it is compiled as cheaply as it can be without losing anything a
# failing test needs:
# - line tables for its debug information (-g1): failure messages, stack traces and sanitizer reports keep every
#   function, file and line;
# - little optimisation: what a test checks is compiled in the libraries at their level, while the code GoogleTest's
#   macros expand to costs most of its compile time in the optimiser. The first level (-O1) in the plain build, where
#   it compiles faster than none at all; none (-O0) in the sanitizer build, where the instrumented code of the first
#   level takes half as long again to compile;
# - one precompiled header for all of it (GoogleTest and the standard headers), made once by trev_test_pch. Not
#   GoogleMock: few sources use its matchers, and they include <gmock/gmock.h> themselves, while every unit would
#   load it with the header;
# - unity batches, as for the libraries, of TREV_TEST_UNITY_BATCH sources.
# trev_test_flags(TARGET [APART REGEX] [ALONE SOURCE...])
#   The flags of test code, the shared precompiled header and the unity batches (APART, ALONE: trev_unity_batches).
function(trev_test_flags target)
  cmake_parse_arguments(ARG "" "APART" "ALONE" ${ARGN})
  if(TREV_SANITIZE)
    target_compile_options(${target} PRIVATE -O0 -g1)
  else()
    target_compile_options(${target} PRIVATE -O1 -g1)
  endif()
  if(NOT target STREQUAL trev_test_pch)
    target_precompile_headers(${target} REUSE_FROM trev_test_pch)
  endif()
  trev_unity_batches(${target} BATCH ${TREV_TEST_UNITY_BATCH} APART "${ARG_APART}" ALONE ${ARG_ALONE})
endfunction()

add_library(trev_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/test_pch.cpp)
target_link_libraries(trev_test_pch PRIVATE GTest::gtest GTest::gmock)
target_precompile_headers(trev_test_pch PRIVATE
  <gtest/gtest.h>
  <algorithm> <array> <cmath> <cstdint> <cstring> <filesystem> <functional> <map> <memory> <optional> <random>
  <set> <string> <string_view> <utility> <vector>)
trev_test_flags(trev_test_pch)

# What the test run starts in a build, as the target test_run: every test program (with the tools and data each one
# names as its dependencies), the game with its packs (the whole-program tests copy all of them into their game
# folders), the tools registered as tests of their own and those of the determinism check. The sanitizer pass builds
# only this; benchmarks and tools no test starts are built in the plain pass alone.
# trev_test_needs(TARGET...): the targets join test_run (the top-level CMakeLists.txt makes it).
function(trev_test_needs)
  set_property(GLOBAL APPEND PROPERTY TREV_TEST_RUN_TARGETS ${ARGN})
endfunction()

# How test programs are registered with CTest. Test by test (the default), so that ctest -R picks tests by name; or
# in shards, a few dozen tests per process: starting a test program costs a sixth of a second of processor time, over
# half a second under the sanitizers, which for over a thousand tests is more than running them all. The whole run
# (scripts/test) registers shards; a failing shard's output names its failing tests.
option(TREV_TEST_SHARDS "Register each test program as a few shards instead of test by test" OFF)

# trev_tests(NAME [FOLDER DIR] [DEPS ...] [SHARDS N] [FIRST])
#   One GoogleTest program of every .cpp in the current folder's tests/ (or in DIR), linked with the shared test
#   fixtures and registered with CTest (test by test, or in shards: TREV_TEST_SHARDS).
#   APART REGEX, ALONE SOURCE...: see trev_unity_batches.
#   SHARDS N: N shards instead of one for every three sources, for a program of few sources whose tests each run for
#   long (whole programs, processes on sockets), so that no one shard holds most of the run's time.
#   PLAIN_ONLY TEST...: full names of tests (GoogleTest's, patterns allowed) that run in the plain build only, where
#   the sanitizer build would add nothing to what they find (say one edition of a whole-program walk whose code the
#   other edition's sanitized walk runs as well). Each one needs the reason beside it.
#   FIRST: its tests start before the others' (a higher cost for CTest). In a fresh build folder CTest knows no
#   times yet and starts the tests in the order they were registered; the long ones, registered last, would run on
#   alone at the end while the other cores had nothing left to do.
function(trev_tests name)
  cmake_parse_arguments(ARG "FIRST" "APART;FOLDER;SHARDS" "DEPS;ALONE;PLAIN_ONLY" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_FOLDER}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  trev_test_needs(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} trev_fixtures GTest::gtest GTest::gtest_main GTest::gmock)
  trev_test_flags(${name} APART "${ARG_APART}" ALONE ${ARG_ALONE})
  # SDL's dummy drivers: no test opens a real window or sound device.
  set(environment "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  set(cost 0)
  if(ARG_FIRST)
    set(cost 1000)
  endif()
  set(filter "")
  if(TREV_SANITIZE AND ARG_PLAIN_ONLY)
    list(JOIN ARG_PLAIN_ONLY ":" filter)
    set(filter "-${filter}")
  endif()
  if(TREV_TEST_SHARDS)
    # A few tests per process: one ctest test per shard of the program (GoogleTest's own sharding deals the tests
    # out in turn), about one shard for every three sources unless SHARDS says.
    list(LENGTH sources count)
    math(EXPR shards "(${count} + 2) / 3")
    if(ARG_SHARDS)
      set(shards ${ARG_SHARDS})
    endif()
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${name}.shard${index} COMMAND ${name})
      # The time limit finds a hung shard; a slow machine under the sanitizers runs the longest in minutes.
      set_tests_properties(${name}.shard${index} PROPERTIES TIMEOUT 1800 COST ${cost} ENVIRONMENT
                           "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
      if(filter)
        set_property(TEST ${name}.shard${index} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=${filter}")
      endif()
    endforeach()
  else()
    set(discover_filter)
    if(filter)
      set(discover_filter TEST_FILTER "${filter}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${discover_filter} PROPERTIES TIMEOUT 300 COST ${cost}
                         ENVIRONMENT "${environment}")
  endif()
endfunction()
