# Helpers shared by every area. An area is one folder, one static library named after its path
# (effects/amp -> effects_amp), one test executable under tests/ and one benchmark under bench/.

# plektra_library(<name> SOURCES ... [PUBLIC ...] [PRIVATE ...] [PCH ...])
function(plektra_library name)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC;PRIVATE;PCH" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE} plektra_warnings)
  plektra_pch(${name} ${A_PCH})
endfunction()

# Precompiled standard headers plus the JUCE module headers the target names.
# With GCC, every target that names the same headers reuses one precompiled header, built by a small
# host target of its own: a precompiled JUCE GUI header is about 250 MB and 15 s of compiling, and a
# hundred targets each building their own filled the disk and a third of a cold build. GCC takes a
# header built with fewer macros than the user defines (the host has only JUCE's settings, which every
# target shares) as long as the headers read none of the others, but not one built for another code
# model, so executables compile as PIC too.
# Clang refuses a header whose macros differ at all, so there each target keeps its own.
function(plektra_pch target)
  set(hdrs <vector> <string> <memory> <atomic> <mutex> <functional> <algorithm> <cstdint> <cstring>)
  foreach(h IN LISTS ARGN)
    list(APPEND hdrs <${h}/${h}.h>)
  endforeach()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_precompile_headers(${target} PRIVATE ${hdrs})
    return()
  endif()
  list(JOIN ARGN "_" key)
  if(key STREQUAL "")
    set(key std)
  endif()
  set(host plektra_pch_${key})
  if(NOT TARGET ${host})
    set(src ${PROJECT_BINARY_DIR}/pch/${host}.cpp)
    # Written only when it changes: a configure that rewrote it made every build recompile the hosts.
    file(CONFIGURE OUTPUT ${src} CONTENT "// The host of a shared precompiled header: nothing of its own to compile.\n")
    add_library(${host} OBJECT ${src})
    target_link_libraries(${host} PRIVATE Threads::Threads)
    if(ARGN)
      target_link_libraries(${host} PRIVATE juce_config)
    endif()
    target_precompile_headers(${host} PRIVATE ${hdrs})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
  # -pthread defines _REENTRANT, which the standard headers read: host and users must agree on it.
  target_link_libraries(${target} PRIVATE Threads::Threads)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
endfunction()

# A test executable's sources compile in groups, each group one translation unit. Most of a test
# object's compiling is not its own code but the gtest, standard and JUCE templates and inline
# functions it instantiates, which every object of a folder generated again. The test objects were
# 48 of a cold build's 76 processor-minutes; in groups they take 24.
# A group shares one namespace: file-local helpers (anonymous namespaces, static functions) need
# names of their own within their folder. A second type or variable of a name fails the build, but
# a second function of a name is an overload that can quietly take the other file's calls (a helper
# of (int, int) beside one of (int, int64_t) did), so no two files of a folder define a function of
# one name (tests/support/helper_names_test.py holds them to it). Groups of eight keep most of the
# saving while a new file meets few others' names; a file that must stay alone sets
# SKIP_UNITY_BUILD_INCLUSION, and -DPLEKTRA_UNITY_TESTS=OFF compiles every file on its own again.
option(PLEKTRA_UNITY_TESTS "Compile each test folder's files in groups" ON)
set(PLEKTRA_UNITY_TESTS_BATCH 8 CACHE STRING "Test files compiled together in one group")
function(plektra_test_unity target)
  if(PLEKTRA_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PLEKTRA_UNITY_TESTS_BATCH})
    # GCC takes an included file for a header and warns of its fixtures in anonymous namespaces,
    # which a header could not share; each one is still in one translation unit only.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# plektra_test(<name> LABEL <area> [SERIAL] [LOCK <resource>] SOURCES ... LIBS ... [PCH ...])
# SERIAL: real-time tests that must not share the machine with the rest of the run.
# LOCK: tests that must not run beside others holding the same resource (jack_server: those that
# start a JACK server, whose registry has room for a few).
# Every test process gets its own PLEKTRA_HOME (see tests/support), so tests never touch the user's files.
function(plektra_test name)
  cmake_parse_arguments(A "SERIAL" "LABEL;LOCK" "SOURCES;LIBS;PCH" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} plektra_test_main plektra_warnings)
  plektra_pch(${name} ${A_PCH})
  plektra_test_unity(${name})
  # One label per test executable: gtest_discover_tests (CMake 3.25) splits list-valued properties.
  set(properties LABELS "${A_LABEL}" RUN_SERIAL ${A_SERIAL})
  if(A_LOCK)
    list(APPEND properties RESOURCE_LOCK "${A_LOCK}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# plektra_bench(<name> SOURCES ... LIBS ...)
function(plektra_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark_main plektra_warnings)
endfunction()
